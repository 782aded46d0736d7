#include "platform/linux/PooledDiskSurvey.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <QMetaObject>
#include <QObject>

namespace tally {

// One measureAll call: its paths, the figures as they come in, and how many
// are still out.
struct PooledDiskSurvey::Survey {
    std::vector<std::string> paths;
    std::vector<DiskMeasurement> results;
    std::size_t left = 0;
    Done done;
};

// What the workers share with the survey object; kept alive by whichever of
// them lasts longest. Everything below the mutex is guarded by it.
struct PooledDiskSurvey::Shared {
    std::shared_ptr<DiskSpace> measurer;
    HandOver handOver;
    int workers = 1;

    std::mutex mutex;
    std::condition_variable queued;
    std::deque<std::pair<std::shared_ptr<Survey>, std::size_t>> queue;
    int started = 0;
    int busy = 0;
    int peak = 0;
    bool closed = false; // the survey object is gone: hand nothing back
};

PooledDiskSurvey::PooledDiskSurvey(std::shared_ptr<DiskSpace> measurer, int workers,
                                   HandOver handOver)
    : shared_(std::make_shared<Shared>()) {
    shared_->measurer = std::move(measurer);
    shared_->workers = std::max(1, workers);
    if (!handOver) {
        receiver_ = std::make_unique<QObject>();
        QObject* receiver = receiver_.get();
        handOver = [receiver](std::function<void()> call) {
            QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
        };
    }
    shared_->handOver = std::move(handOver);
}

PooledDiskSurvey::~PooledDiskSurvey() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->closed = true;
        shared_->queue.clear();
    }
    shared_->queued.notify_all();
    // Workers hand over only under the mutex and while not closed, so the
    // receiver can go now; calls it still has queued are dropped with it.
}

void PooledDiskSurvey::measureAll(std::vector<std::string> paths, Done done) {
    auto survey = std::make_shared<Survey>();
    survey->results.resize(paths.size());
    survey->left = paths.size();
    survey->paths = std::move(paths);
    survey->done = std::move(done);
    const std::lock_guard lock(shared_->mutex);
    if (survey->left == 0) {
        shared_->handOver([survey] { survey->done({}); });
        return;
    }
    for (std::size_t index = 0; index < survey->paths.size(); ++index)
        shared_->queue.emplace_back(survey, index);
    if (!startWorkersAsNeeded()) {
        // Not one thread to measure on: the survey ends with nothing known
        // rather than never.
        shared_->queue.clear();
        survey->results.assign(survey->paths.size(), DiskMeasurement::missing());
        shared_->handOver([survey] { survey->done(std::move(survey->results)); });
        return;
    }
    shared_->queued.notify_all();
}

bool PooledDiskSurvey::startWorkersAsNeeded() {
    const auto wanted = static_cast<std::size_t>(shared_->busy) + shared_->queue.size();
    while (shared_->started < shared_->workers &&
           static_cast<std::size_t>(shared_->started) < wanted) {
        try {
            std::thread([shared = shared_] { work(shared); }).detach();
        } catch (const std::system_error&) {
            break;
        }
        ++shared_->started;
    }
    return shared_->started > 0;
}

void PooledDiskSurvey::work(const std::shared_ptr<Shared>& shared) {
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->queued.wait(lock, [&] { return shared->closed || !shared->queue.empty(); });
        if (shared->closed)
            return;
        const std::shared_ptr<Survey> survey = std::move(shared->queue.front().first);
        const std::size_t index = shared->queue.front().second;
        shared->queue.pop_front();
        shared->peak = std::max(shared->peak, ++shared->busy);
        lock.unlock();
        DiskMeasurement measured;
        try {
            measured = shared->measurer->measure(survey->paths[index]);
        } catch (...) {
            // No thread to spare for the measurement: nothing is known of
            // the share, and the worker must live on.
            measured = DiskMeasurement::missing();
        }
        lock.lock();
        --shared->busy;
        survey->results[index] = measured;
        if (--survey->left == 0 && !shared->closed)
            shared->handOver([survey] { survey->done(std::move(survey->results)); });
    }
}

int PooledDiskSurvey::peakConcurrent() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->peak;
}

} // namespace tally
