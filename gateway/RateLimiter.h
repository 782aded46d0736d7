#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

namespace tally::gateway {

// At most a number of messages in any 60 seconds; thread-safe.
class RateLimiter {
public:
    explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}

    // True, and counts them, when count more messages fit at nowMs; a request
    // that does not fit whole counts nothing.
    bool admit(std::int64_t nowMs, int count = 1);

private:
    const int perMinute_;
    std::deque<std::int64_t> sent_;
    std::mutex mutex_;
};

} // namespace tally::gateway
