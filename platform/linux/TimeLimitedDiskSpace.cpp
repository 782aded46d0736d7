/*
 * Bounds another measurer's wait: each measure call runs it on a detached thread and waits at most
 * limit_ for the answer. A path still being measured is not measured again. The mutex, condition
 * and busy paths sit in a shared_ptr, so a hung worker keeps them alive after the object is gone.
 */
#include "platform/linux/TimeLimitedDiskSpace.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace tally {

// State that the workers share with the measuring side; kept alive by
// whichever of them finishes last.
struct TimeLimitedDiskSpace::Shared {
    std::mutex mutex;
    std::condition_variable finished;
    std::set<std::string> busyPaths;
};

namespace {

struct Outcome {
    bool done = false;
    DiskMeasurement measured;
};

} // namespace

TimeLimitedDiskSpace::TimeLimitedDiskSpace(std::shared_ptr<DiskSpace> measurer,
                                           std::chrono::milliseconds limit)
    : measurer_(std::move(measurer)), limit_(limit), shared_(std::make_shared<Shared>()) {}

TimeLimitedDiskSpace::~TimeLimitedDiskSpace() = default;

DiskMeasurement TimeLimitedDiskSpace::measure(const std::string& path) {
    auto outcome = std::make_shared<Outcome>();
    {
        const std::lock_guard lock(shared_->mutex);
        // A path whose earlier worker has not returned, such as a hung statvfs, returns missing
        // without starting another thread.
        if (!shared_->busyPaths.insert(path).second)
            return DiskMeasurement::missing();
    }
    // The lambda holds its own copies of the shared_ptrs, so the worker can finish after measure
    // returned.
    std::thread([measurer = measurer_, shared = shared_, outcome, path] {
        const DiskMeasurement measured = measurer->measure(path);
        const std::lock_guard lock(shared->mutex);
        outcome->measured = measured;
        outcome->done = true;
        shared->busyPaths.erase(path);
        shared->finished.notify_all();
    }).detach();
    std::unique_lock lock(shared_->mutex);
    // On timeout the worker keeps running, and its path stays busy until it returns.
    if (!shared_->finished.wait_for(lock, limit_, [&] { return outcome->done; }))
        return DiskMeasurement::missing();
    return outcome->measured;
}

int TimeLimitedDiskSpace::hungMeasurements() const {
    const std::lock_guard lock(shared_->mutex);
    return static_cast<int>(shared_->busyPaths.size());
}

} // namespace tally
