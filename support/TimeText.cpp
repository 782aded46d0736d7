/*
 * Formats a LocalTime as zero-padded clock texts and as an ISO 8601 timestamp with its UTC offset.
 * Each text is written by snprintf into a fixed, zero-filled buffer.
 */
#include "support/TimeText.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace tally {

std::string hourMinuteText(const LocalTime& time) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%02d:%02d", time.hour, time.minute);
    return text.data();
}

std::string timeOfDayText(const LocalTime& time) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%02d:%02d:%02d", time.hour, time.minute, time.second);
    return text.data();
}

std::string isoDateTimeText(const LocalTime& time) {
    // The sign and the whole minutes of the offset are handled separately, and leftover seconds
    // are dropped; for example, -19800 s gives 330 minutes, written "-05:30".
    const int offsetMinutes = std::abs(time.utcOffsetSeconds) / 60;
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", time.year,
                  time.month, time.day, time.hour, time.minute, time.second,
                  time.utcOffsetSeconds < 0 ? '-' : '+', offsetMinutes / 60, offsetMinutes % 60);
    return text.data();
}

} // namespace tally
