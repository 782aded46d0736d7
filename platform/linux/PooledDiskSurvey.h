#pragma once

#include "platform/DiskSpace.h"
#include "platform/DiskSurvey.h"

#include <functional>
#include <memory>

class QObject;

namespace tally {

// Measures paths on a small pool of worker threads, at most `workers` at a
// time, and hands each survey's figures back whole. The workers are never
// joined: one waiting on a share blocks only itself, for as long as the
// measurer lets it, and program end does not wait for it. Pair with a
// time-limited measurer so that a hung share costs a worker a bounded time.
class PooledDiskSurvey : public DiskSurvey {
public:
    // Runs a call on the user-interface thread.
    using HandOver = std::function<void(std::function<void()>)>;

    // Without a hand-over, finished surveys are queued to the Qt event loop
    // of the thread that makes this object.
    PooledDiskSurvey(std::shared_ptr<DiskSpace> measurer, int workers, HandOver handOver = {});
    ~PooledDiskSurvey() override;
    PooledDiskSurvey(const PooledDiskSurvey&) = delete;
    PooledDiskSurvey& operator=(const PooledDiskSurvey&) = delete;

    void measureAll(std::vector<std::string> paths, Done done) override;

    // The most measurements that have been under way at the same moment.
    int peakConcurrent() const;

private:
    struct Shared;
    struct Survey;

    static void work(const std::shared_ptr<Shared>& shared);
    // Called with the mutex held; false when no worker could be started.
    bool startWorkersAsNeeded();

    std::unique_ptr<QObject> receiver_; // the default hand-over's target
    std::shared_ptr<Shared> shared_;
};

} // namespace tally
