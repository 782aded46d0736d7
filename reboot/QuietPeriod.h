#pragma once

namespace tally {

// The quiet period after a reboot command: alerting stays silent until it
// ends, and its end runs the after-reboot actions.
class QuietPeriod {
public:
    virtual ~QuietPeriod() = default;
    // Starts the period again from now.
    virtual void restartQuietPeriod() = 0;
};

} // namespace tally
