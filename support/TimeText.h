#pragma once

#include "platform/Clock.h"

#include <string>

namespace tally {

// "hh:mm", two digits each, 24-hour clock.
std::string hourMinuteText(const LocalTime& time);

// "hh:mm:ss", two digits each, 24-hour clock.
std::string timeOfDayText(const LocalTime& time);
// "YYYY-MM-DDThh:mm:ss" (ISO 8601, local time).
std::string isoDateTimeText(const LocalTime& time);

} // namespace tally
