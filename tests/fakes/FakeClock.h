#pragma once

#include "platform/Clock.h"

#include <cstdint>
#include <functional>

namespace tally::test {

// A clock the test sets by hand. Each monotonic read can advance the clock,
// so busy-wait loops make progress without real time passing.
class FakeClock : public Clock {
public:
    LocalTime now;
    mutable std::uint64_t ticks = 0;
    std::uint64_t advancePerRead = 0;
    mutable int monotonicReads = 0;

    LocalTime localNow() const override { return now; }

    std::uint64_t monotonicMs() const override {
        ++monotonicReads;
        const std::uint64_t value = ticks;
        ticks += advancePerRead;
        return value;
    }

    void setTime(int hour, int minute, int second, int isoWeekday = 1) {
        now.hour = hour;
        now.minute = minute;
        now.second = second;
        now.isoWeekday = isoWeekday;
    }
};

} // namespace tally::test
