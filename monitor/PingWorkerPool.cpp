/*
 * Runs jobs on detached worker threads that hold the pool's State by shared_ptr. run() queues a
 * job and either wakes a waiting worker or starts a new one. work() takes jobs until the queue is
 * empty and the pool is closing or enough workers already wait. Every counter changes only under
 * the mutex.
 */
#include "monitor/PingWorkerPool.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace tally {

struct PingWorkerPool::State {
    std::mutex mutex;
    std::condition_variable jobArrived;
    std::deque<std::function<void()>> jobs; // not yet taken by a worker
    int waiting = 0;
    int workers = 0;
    int started = 0;
    bool closing = false;
};

namespace {

void startDetached(std::function<void()> body) {
    std::thread(std::move(body)).detach();
}

} // namespace

PingWorkerPool::PingWorkerPool(ThreadStarter starter)
    : starter_(starter ? std::move(starter) : ThreadStarter(&startDetached)),
      state_(std::make_shared<State>()) {}

PingWorkerPool::~PingWorkerPool() {
    const std::lock_guard lock(state_->mutex);
    state_->closing = true;
    state_->jobArrived.notify_all();
}

bool PingWorkerPool::run(std::function<void()> job, std::string& failure) {
    const std::lock_guard lock(state_->mutex);
    state_->jobs.push_back(std::move(job));
    // Every job not yet taken needs a waiting worker of its own.
    if (static_cast<std::size_t>(state_->waiting) >= state_->jobs.size()) {
        state_->jobArrived.notify_one();
        return true;
    }
    try {
        // The worker captures the state, not this, so it can outlive the pool.
        starter_([state = state_] { work(state); });
    } catch (const std::exception& error) {
        // Taken by no worker, as every worker is busy: it is still the last.
        state_->jobs.pop_back();
        failure = std::string("no thread to ping on: ") + error.what();
        return false;
    }
    // The new worker blocks on the mutex held here, so these increments always come before its
    // closing decrement.
    ++state_->workers;
    ++state_->started;
    return true;
}

void PingWorkerPool::work(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        if (state->jobs.empty()) {
            // Leaving here once kWaitingKept workers already wait lets surplus threads end after a
            // burst.
            if (state->closing || state->waiting >= kWaitingKept)
                break;
            ++state->waiting;
            state->jobArrived.wait(lock, [&] { return state->closing || !state->jobs.empty(); });
            --state->waiting;
            continue;
        }
        std::function<void()> job = std::move(state->jobs.front());
        state->jobs.pop_front();
        // The lock is released while the job runs, so run() and other workers are not held up by a
        // slow ping.
        lock.unlock();
        job();
        job = nullptr; // its captures go before the next wait
        lock.lock();
    }
    --state->workers;
}

int PingWorkerPool::workers() const {
    const std::lock_guard lock(state_->mutex);
    return state_->workers;
}

int PingWorkerPool::waitingWorkers() const {
    const std::lock_guard lock(state_->mutex);
    return state_->waiting;
}

int PingWorkerPool::threadsStarted() const {
    const std::lock_guard lock(state_->mutex);
    return state_->started;
}

} // namespace tally
