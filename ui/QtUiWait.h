#pragma once

#include "support/UiWait.h"

#include <functional>

namespace tally {

// Waits that keep the Qt windows running.
class QtUiWait {
public:
    // Each step runs the event loop for at most kSliceMs, so a wait neither
    // spins nor stalls the windows.
    static constexpr int kSliceMs = 10;

    static UiWait make(std::function<bool()> quitting);
    static void processEventsOnce();
};

} // namespace tally
