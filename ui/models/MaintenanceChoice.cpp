/*
 * Maps each maintenance period to its caption and its end time through one table, so the menu text
 * and the computed end come from the same row.
 */
#include "ui/models/MaintenanceChoice.h"

#include "core/MaintenanceWindow.h"

#include <tuple>

namespace tally {

namespace {

using Period = MaintenanceChoice::Period;

// Minutes from now, or none for the next morning.
constexpr int kNextMorning = -1;
constexpr int kMorningHour = 8;

constexpr std::array<std::tuple<Period, const char*, int>, 3> kChoices = {{
    {Period::OneHour, "Maintenance for 1 h", 60},
    {Period::FourHours, "Maintenance for 4 h", 240},
    {Period::UntilTomorrow, "Maintenance until tomorrow 08:00", kNextMorning},
}};

} // namespace

const char* MaintenanceChoice::caption(Period period) {
    for (const auto& [choice, caption, minutes] : kChoices)
        if (choice == period)
            return caption;
    // A period absent from the table gets an empty caption.
    return "";
}

LocalTime MaintenanceChoice::endOf(Period period, const LocalTime& now) {
    for (const auto& [choice, caption, minutes] : kChoices)
        if (choice == period && minutes != kNextMorning)
            return MaintenanceWindow::minutesAfter(now, minutes);
    // UntilTomorrow, and any period not in the table, ends through tomorrowAt at kMorningHour:00
    // instead of after a count of minutes.
    return MaintenanceWindow::tomorrowAt(now, kMorningHour, 0);
}

} // namespace tally
