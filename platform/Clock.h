#pragma once

#include <cstdint>

namespace tally {

// A moment of local wall-clock time, broken down the way the program uses it.
struct LocalTime {
    int year = 2000;
    int month = 1;            // 1..12
    int day = 1;              // 1..31
    int hour = 0;             // 0..23
    int minute = 0;           // 0..59
    int second = 0;           // 0..59
    int isoWeekday = 1;       // 1 = Monday .. 7 = Sunday
    int utcOffsetSeconds = 0; // east of UTC positive, summer time included

    friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// The clocks the logic reads. Injected so tests can set the time.
class Clock {
public:
    virtual ~Clock() = default;

    // Local time of day and date.
    virtual LocalTime localNow() const = 0;

    // Milliseconds from an arbitrary start; never goes backwards on its own.
    virtual std::uint64_t monotonicMs() const = 0;
};

} // namespace tally
