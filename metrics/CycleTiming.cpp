/*
 * Counts completed cycles and keeps the last time from started to completed, in seconds, from
 * millisecond readings.
 */
#include "metrics/CycleTiming.h"

#include "platform/Clock.h"

namespace tally {

void CycleTiming::started() {
    startMs_ = clock_.monotonicMs();
}

void CycleTiming::completed() {
    ++completed_;
    if (!startMs_)
        return;
    const std::uint64_t now = clock_.monotonicMs();
    // A reading below the start gives 0 instead of wrapping the unsigned difference.
    lastSeconds_ = now >= *startMs_ ? static_cast<double>(now - *startMs_) / 1000.0 : 0.0;
    startMs_.reset();
}

} // namespace tally
