#pragma once

#include "platform/Clock.h"

#include <string>

namespace tally {

// "hh:mm", two digits each, 24-hour clock.
std::string hourMinuteText(const LocalTime& time);

// "hh:mm:ss", two digits each, 24-hour clock.
std::string timeOfDayText(const LocalTime& time);
// "YYYY-MM-DDThh:mm:ss+hh:mm" (ISO 8601, local time with its offset from
// UTC, so lines written either side of a change to or from summer time
// still sort and compare).
std::string isoDateTimeText(const LocalTime& time);

} // namespace tally
