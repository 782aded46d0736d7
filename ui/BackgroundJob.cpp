#include "ui/BackgroundJob.h"

#include <QMetaObject>

namespace tally {

BackgroundJob::~BackgroundJob() {
    // Before the receiver goes, so a done still to be posted finds it.
    waitForThread();
}

void BackgroundJob::run(std::function<void()> work, std::function<void()> done) {
    waitForThread();
    thread_ = std::thread([this, work = std::move(work), done = std::move(done)]() mutable {
        work();
        QMetaObject::invokeMethod(&receiver_, std::move(done), Qt::QueuedConnection);
    });
}

void BackgroundJob::waitForThread() {
    if (thread_.joinable())
        thread_.join();
}

} // namespace tally
