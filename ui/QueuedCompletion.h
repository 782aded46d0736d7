#pragma once

#include "monitor/CompletionHandOver.h"

#include <memory>

#include <QObject>

namespace tally {

// Hands ping completions to the thread this object was made on (the
// user-interface thread), run one at a time by its event loop in the order
// they were posted. Completions that arrive together are run by one queued
// event rather than one each: a check cycle's results come in bursts. Calls
// still queued when the object goes are dropped.
class QueuedCompletion : public CompletionHandOver {
public:
    QueuedCompletion();
    ~QueuedCompletion() override;
    QueuedCompletion(const QueuedCompletion&) = delete;
    QueuedCompletion& operator=(const QueuedCompletion&) = delete;

    void post(std::function<void()> call) override;

private:
    struct Queue;

    static void runQueued(QObject& receiver, const std::shared_ptr<Queue>& queue);

    QObject receiver_;
    std::shared_ptr<Queue> queue_;
};

} // namespace tally
