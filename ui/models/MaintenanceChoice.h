#pragma once

#include "platform/Clock.h"

#include <array>

namespace tally {

// The one-off maintenance windows a user sets with a single choice, in the
// device tip's menu and the device dialog alike.
class MaintenanceChoice {
public:
    enum class Period { OneHour, FourHours, UntilTomorrow };
    static constexpr std::array<Period, 3> kPeriods = {Period::OneHour, Period::FourHours,
                                                       Period::UntilTomorrow};

    // "Maintenance for 1 h", "Maintenance for 4 h", "Maintenance until
    // tomorrow 08:00".
    static const char* caption(Period period);
    // When a window chosen at now ends.
    static LocalTime endOf(Period period, const LocalTime& now);
};

} // namespace tally
