#pragma once

#include <functional>

namespace tally {

// How a wait keeps the user interface running. processEventsOnce handles the
// pending window events once and may pause briefly (a few milliseconds) when
// there are none; quitting turns true once the program is ending, and every
// wait then stops at its next step.
struct UiWait {
    std::function<void()> processEventsOnce = [] {};
    std::function<bool()> quitting = [] { return false; };
};

} // namespace tally
