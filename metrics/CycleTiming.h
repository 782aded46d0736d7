#pragma once

#include <cstdint>
#include <optional>

namespace tally {

class Clock;

// How long check cycles take, from the start of the first batch until the
// alert pass begins (checks and disk check; message boxes the alert pass may
// leave open are not counted), read from the program's monotonic clock.
class CycleTiming {
public:
    explicit CycleTiming(const Clock& clock) : clock_(clock) {}

    void started();
    // A cycle's results are in and its alert pass begins. A cycle that
    // checked nothing (no start seen) counts, but leaves the last duration
    // as it was.
    void completed();

    std::uint64_t cyclesCompleted() const { return completed_; }
    // Nothing before the first timed cycle has completed.
    std::optional<double> lastDurationSeconds() const { return lastSeconds_; }

private:
    const Clock& clock_;
    std::optional<std::uint64_t> startMs_;
    std::optional<double> lastSeconds_;
    std::uint64_t completed_ = 0;
};

} // namespace tally
