#pragma once

namespace tally {

// The one-shot timer of the quiet period after a reboot command. Its expiry
// is handed to RebootSchedule::endQuietPeriod by whoever owns the real timer.
class QuietPeriodTimer {
public:
    virtual ~QuietPeriodTimer() = default;
    virtual void start(int milliseconds) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

} // namespace tally
