#pragma once

#include "monitor/CompletionHandOver.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace tally::test {

// The user-interface thread's queue as a plain queue: workers post, the test
// thread runs the calls one at a time, waiting a bounded time for them.
class ManualHandOver : public CompletionHandOver {
public:
    void post(std::function<void()> call) override {
        const std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
        arrived_.notify_all();
    }

    // Runs calls as they arrive until done() holds or the limit passes;
    // returns done().
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        // Waits in short slices, so a condition that other threads make true
        // without handing anything over is seen too.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline)
                return false;
            std::function<void()> call;
            {
                std::unique_lock lock(mutex_);
                const auto slice = std::min(deadline, now + std::chrono::milliseconds(5));
                if (!arrived_.wait_until(lock, slice, [&] { return !calls_.empty(); }))
                    continue;
                call = std::move(calls_.front());
                calls_.pop_front();
            }
            call();
        }
        return true;
    }

    // Runs what is queued now, without waiting; returns how many ran.
    int runPending() {
        int ran = 0;
        for (;;) {
            std::function<void()> call;
            {
                const std::lock_guard lock(mutex_);
                if (calls_.empty())
                    return ran;
                call = std::move(calls_.front());
                calls_.pop_front();
            }
            call();
            ++ran;
        }
    }

    std::size_t pending() const {
        const std::lock_guard lock(mutex_);
        return calls_.size();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> calls_;
};

} // namespace tally::test
