#include "ui/QueuedCompletion.h"

#include <deque>
#include <mutex>

#include <QMetaObject>

namespace tally {

// Shared with the running drain, which must not touch the object itself once
// a call it ran has ended the object.
struct QueuedCompletion::Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> calls;
    bool eventPending = false; // a drain is posted and has not started yet
    bool closed = false;
};

QueuedCompletion::QueuedCompletion() : queue_(std::make_shared<Queue>()) {}

QueuedCompletion::~QueuedCompletion() {
    const std::lock_guard lock(queue_->mutex);
    queue_->closed = true;
    queue_->calls.clear();
}

void QueuedCompletion::post(std::function<void()> call) {
    {
        const std::lock_guard lock(queue_->mutex);
        queue_->calls.push_back(std::move(call));
        if (queue_->eventPending)
            return;
        queue_->eventPending = true;
    }
    QMetaObject::invokeMethod(
        &receiver_, [receiver = &receiver_, queue = queue_] { runQueued(*receiver, queue); },
        Qt::QueuedConnection);
}

// Runs what is queued, oldest first. While calls are left after the one
// about to run, another drain stays posted: a call that runs an event loop
// of its own (a message box) lets that loop run the rest, in order, instead
// of holding them until it returns.
void QueuedCompletion::runQueued(QObject& receiver, const std::shared_ptr<Queue>& queue) {
    {
        const std::lock_guard lock(queue->mutex);
        queue->eventPending = false;
    }
    for (;;) {
        std::function<void()> call;
        bool postAnother = false;
        {
            const std::lock_guard lock(queue->mutex);
            if (queue->closed || queue->calls.empty())
                return;
            call = std::move(queue->calls.front());
            queue->calls.pop_front();
            if (!queue->calls.empty() && !queue->eventPending) {
                queue->eventPending = true;
                postAnother = true;
            }
        }
        if (postAnother)
            QMetaObject::invokeMethod(
                &receiver, [&receiver, queue] { runQueued(receiver, queue); },
                Qt::QueuedConnection);
        call();
    }
}

} // namespace tally
