/*
 * Loops running processEvents and rereading the monotonic clock until enough milliseconds have
 * passed since start.
 */
#include "support/BusyWait.h"

#include "platform/Clock.h"

#include <cstdint>

namespace tally {

void waitSeconds(int seconds, const Clock& clock, const std::function<void()>& processEvents) {
    const std::uint64_t start = clock.monotonicMs();
    // The product is taken in 64 bits, so a large seconds value cannot overflow int.
    const std::int64_t waitMs = static_cast<std::int64_t>(seconds) * 1000;
    for (;;) {
        processEvents();
        const std::uint64_t now = clock.monotonicMs();
        if (now < start) // the clock went backwards: stop rather than wait on
            return;
        // When waitMs is zero or negative, the wait still makes its one pass.
        if (waitMs <= 0 || now - start >= static_cast<std::uint64_t>(waitMs))
            return;
    }
}

} // namespace tally
