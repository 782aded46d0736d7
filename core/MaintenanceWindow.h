#pragma once

#include "platform/Clock.h"

#include <optional>
#include <string>
#include <vector>

namespace tally {

// One "Maintenance=NAME,..." line: a weekly window, "HH:MM-HH:MM(days)" with
// the reboot schedule's day letters ("MTWTFSS", "-" for a day without), or
// a one-off, "until YYYY-MM-DD HH:MM". A weekly window whose end is not
// after its start passes midnight and belongs to the day it starts on; one
// whose start and end are equal lasts a whole day.
struct MaintenanceWindow {
    static constexpr const char* kDayLetters = "MTWTFSS";

    std::string device;
    bool oneOff = false;
    int startMinute = 0; // weekly: minutes after midnight
    int endMinute = 0;
    std::string days; // weekly: seven characters, Monday first
    LocalTime until;  // one-off: when it ends, to the minute

    friend bool operator==(const MaintenanceWindow&, const MaintenanceWindow&) = default;

    // The value of a line; nothing, and why, when malformed.
    static std::optional<MaintenanceWindow> parse(const std::string& value, std::string& problem);
    // The value as a line holds it.
    std::string text() const;

    // When the window, in force at now, ends; nothing when it is not in force.
    std::optional<LocalTime> endIfActive(const LocalTime& now) const;

    // The latest end of device's windows in force at now; nothing when none is.
    static std::optional<LocalTime> activeUntil(const std::vector<MaintenanceWindow>& windows,
                                                const std::string& device, const LocalTime& now);
    // A one-off for device that ends at end.
    static MaintenanceWindow oneOffUntil(const std::string& device, const LocalTime& end);
    // Moments for the one-off choices: minutes from now, and tomorrow at a time.
    static LocalTime minutesAfter(const LocalTime& now, int minutes);
    static LocalTime tomorrowAt(const LocalTime& now, int hour, int minute);
    // "YYYY-MM-DD HH:MM"
    static std::string timeText(const LocalTime& moment);
};

} // namespace tally
