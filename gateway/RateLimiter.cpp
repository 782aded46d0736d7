/*
 * Keeps one timestamp per admitted message under the mutex and drops stamps 60 seconds old or more
 * first: with perMinute_ 3 and stamps at 0, 10 and 20 s, one more at 60 s fits.
 */
#include "gateway/RateLimiter.h"

namespace tally::gateway {

bool RateLimiter::admit(std::int64_t nowMs, int count) {
    constexpr std::int64_t kWindowMs = 60'000;
    const std::lock_guard lock(mutex_);
    while (!sent_.empty() && nowMs - sent_.front() >= kWindowMs)
        sent_.pop_front();
    if (count < 0 ||
        sent_.size() + static_cast<std::size_t>(count) > static_cast<std::size_t>(perMinute_))
        return false;
    sent_.insert(sent_.end(), static_cast<std::size_t>(count), nowMs);
    return true;
}

} // namespace tally::gateway
