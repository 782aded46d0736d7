#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tally {

// Runs pings on reused worker threads. A job goes to a waiting worker, or
// to a new one when every worker is busy, so all pings of a batch are in
// flight together (a silent host costs one time-out per batch, not one per
// queued ping) while a cycle of many batches starts no thread after its
// first. At most kWaitingKept workers stay waiting between jobs.
//
// Workers hold the pool's state, not the pool: destroying the pool wakes the
// waiting workers to end, and a busy worker ends after its job.
//
// A thread that cannot be started (the system is short of threads, memory
// or descriptors) costs only the job that needed it: run() says so and the
// pool goes on with the workers it has.
class PingWorkerPool {
public:
    static constexpr int kWaitingKept = 24; // twelve checkers, two echoes each

    // Starts body on a new thread of its own and returns; throws (as
    // std::thread does, std::system_error) when no thread can be started.
    using ThreadStarter = std::function<void(std::function<void()> body)>;

    // Without a starter, workers are detached std::threads.
    explicit PingWorkerPool(ThreadStarter starter = {});
    ~PingWorkerPool();
    PingWorkerPool(const PingWorkerPool&) = delete;
    PingWorkerPool& operator=(const PingWorkerPool&) = delete;

    // Returns at once; job runs on a worker thread. False, with the reason
    // in failure and the job dropped unrun, when it needed a new worker and
    // none could be started.
    [[nodiscard]] bool run(std::function<void()> job, std::string& failure);

    // Worker threads alive, busy or waiting; those waiting for a job; and
    // how many threads the pool has started since it was made.
    int workers() const;
    int waitingWorkers() const;
    int threadsStarted() const;

private:
    struct State;
    static void work(const std::shared_ptr<State>& state);

    ThreadStarter starter_;
    std::shared_ptr<State> state_;
};

} // namespace tally
