#pragma once

#include <functional>
#include <memory>

namespace tally {

// Runs pings on reused worker threads. A job goes to a waiting worker, or
// to a new one when every worker is busy, so all pings of a batch are in
// flight together (a silent host costs one time-out per batch, not one per
// queued ping) while a cycle of many batches starts no thread after its
// first. At most kWaitingKept workers stay waiting between jobs.
//
// Workers hold the pool's state, not the pool: destroying the pool wakes the
// waiting workers to end, and a busy worker ends after its job.
class PingWorkerPool {
public:
    static constexpr int kWaitingKept = 24; // twelve checkers, two echoes each

    PingWorkerPool();
    ~PingWorkerPool();
    PingWorkerPool(const PingWorkerPool&) = delete;
    PingWorkerPool& operator=(const PingWorkerPool&) = delete;

    // Returns at once; job runs on a worker thread.
    void run(std::function<void()> job);

    // Worker threads alive, busy or waiting; those waiting for a job; and
    // how many threads the pool has started since it was made.
    int workers() const;
    int waitingWorkers() const;
    int threadsStarted() const;

private:
    struct State;
    static void work(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};

} // namespace tally
