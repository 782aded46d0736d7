#pragma once

#include <functional>

namespace tally {

class Clock;

// Waits seconds × 1000 ms by the monotonic clock, running processEvents on
// every pass (at least once). Ends early if the clock goes backwards.
// processEvents decides whether a pass sleeps briefly.
void waitSeconds(int seconds, const Clock& clock, const std::function<void()>& processEvents);

} // namespace tally
