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
    // One step of a wait: handles what is pending, or sleeps up to kSliceMs
    // for something to arrive.
    static void processEventsOnce();
    // Handles the events pending now and returns at once; for code that
    // only lets the windows catch up between steps of its own.
    static void processPendingEvents();
};

} // namespace tally
