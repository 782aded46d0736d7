#pragma once

namespace tally {

// The timer that starts check cycles.
class CheckTimer {
public:
    virtual ~CheckTimer() = default;
    virtual void stop() = 0;
    virtual void start() = 0;
    // Takes effect from the next start.
    virtual void setIntervalMs(int milliseconds) = 0;
};

} // namespace tally
