#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace tally::test {

// Checks condition every step until it holds or limit has passed, and says
// whether it holds: a bounded wait on another thread or process where no
// event loop runs.
inline bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                      std::chrono::milliseconds step = std::chrono::milliseconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

} // namespace tally::test
