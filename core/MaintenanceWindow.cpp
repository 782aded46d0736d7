/*
 * Parses, prints and evaluates maintenance lines from the settings file. All time arithmetic turns
 * a LocalTime into minutes since 1970 with minutesOf, adds or compares there, and converts back
 * with fromMinutes, which also recomputes the ISO weekday. parse and text are inverses for
 * well-formed lines, and activeUntil asks endIfActive of each of a device's windows. Offsets from
 * UTC are carried along but never enter the arithmetic, so every moment is treated as a local
 * wall-clock time.
 */
#include "core/MaintenanceWindow.h"

#include "support/ControlEscapes.h"

#include <chrono>
#include <cstdio>

namespace tally {

namespace {

constexpr int kMinutesPerDay = 24 * 60;
constexpr const char* kUntil = "until ";
// Every malformed line reports this one message, whichever part failed.
constexpr const char* kExpected =
    "Maintenance needs NAME,HH:MM-HH:MM(days) or NAME,until YYYY-MM-DD HH:MM";

// Digits only, so "+1" and " 1" are not numbers here.
std::optional<int> digitsAt(const std::string& text, std::size_t at, std::size_t count) {
    // A field that runs past the end is rejected as well, so callers may probe fixed offsets
    // without testing the length first.
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t index = at; index < at + count; ++index) {
        if (text[index] < '0' || text[index] > '9')
            return std::nullopt;
        value = value * 10 + (text[index] - '0');
    }
    return value;
}

// "HH:MM" at at, as minutes after midnight.
std::optional<int> clockAt(const std::string& text, std::size_t at) {
    const auto hour = digitsAt(text, at, 2);
    const auto minute = digitsAt(text, at + 3, 2);
    // hour and minute are tested before text[at + 2] is read, because finding both proves the
    // string is long enough to hold it. "24:00" and "12:60" are rejected.
    if (!hour || !minute || text[at + 2] != ':' || *hour > 23 || *minute > 59)
        return std::nullopt;
    return *hour * 60 + *minute;
}

bool validDays(const std::string& days) {
    if (days.size() != 7)
        return false;
    for (std::size_t index = 0; index < days.size(); ++index)
        if (days[index] != '-' && days[index] != MaintenanceWindow::kDayLetters[index])
            return false;
    return true;
}

std::chrono::sys_days dateOf(const LocalTime& time) {
    using namespace std::chrono;
    return sys_days(year{time.year} / month{static_cast<unsigned>(time.month)} /
                    day{static_cast<unsigned>(time.day)});
}

// Minutes since 1970 of a local date and time, for comparing and adding.
long long minutesOf(const LocalTime& time) {
    // Days since 1970 from std::chrono, times 1440, plus the clock time; no time zone takes part.
    return static_cast<long long>(dateOf(time).time_since_epoch().count()) * kMinutesPerDay +
           time.hour * 60 + time.minute;
}

LocalTime fromMinutes(long long minutes, int utcOffsetSeconds) {
    using namespace std::chrono;
    // This division rounds down, not toward zero, so a negative count still gives a clock time in
    // 0..1439. For example, -1 gives day -1 and ofDay 1439, which is 23:59 on the day before 1970.
    const long long days = minutes >= 0 ? minutes / kMinutesPerDay
                                        : -((-minutes + kMinutesPerDay - 1) / kMinutesPerDay);
    const int ofDay = static_cast<int>(minutes - days * kMinutesPerDay);
    const sys_days date{std::chrono::days{days}};
    const year_month_day ymd{date};
    LocalTime time;
    time.year = static_cast<int>(ymd.year());
    time.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    time.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    time.hour = ofDay / 60;
    time.minute = ofDay % 60;
    time.isoWeekday = static_cast<int>(weekday{date}.iso_encoding());
    time.utcOffsetSeconds = utcOffsetSeconds;
    return time;
}

std::optional<LocalTime> parseMoment(const std::string& text) {
    // YYYY-MM-DD HH:MM
    const auto year = digitsAt(text, 0, 4);
    const auto month = digitsAt(text, 5, 2);
    const auto day = digitsAt(text, 8, 2);
    // digitsAt copes with short text, so the length test can come after the probes. Requiring
    // exactly 16 characters means no trailing text is accepted.
    if (text.size() != 16 || !year || !month || !day || text[4] != '-' || text[7] != '-' ||
        text[10] != ' ')
        return std::nullopt;
    const auto clock = clockAt(text, 11);
    const std::chrono::year_month_day date{std::chrono::year{*year},
                                           std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
    // date.ok() turns away days a month does not have, such as the 31st of a 30-day month, which
    // sys_days would otherwise roll into the next month.
    if (!clock || !date.ok())
        return std::nullopt;
    LocalTime moment{.year = *year, .month = *month, .day = *day};
    // Going through fromMinutes fills in the weekday and sets the offset to zero, the same form
    // that oneOffUntil produces.
    return fromMinutes(minutesOf(moment) + *clock, 0);
}

std::string clockText(int minutes) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
    return text;
}

} // namespace

std::optional<MaintenanceWindow> MaintenanceWindow::parse(const std::string& value,
                                                          std::string& problem) {
    const std::size_t comma = value.find(',');
    // A missing or leading comma leaves no device name. A value holding any control character is
    // refused outright.
    if (comma == std::string::npos || comma == 0 || holdsControlCharacter(value)) {
        problem = kExpected;
        return std::nullopt;
    }
    MaintenanceWindow window;
    window.device = value.substr(0, comma);
    const std::string when = value.substr(comma + 1);
    // Only "until " straight after the comma marks a one-off; anything else must be a weekly
    // window.
    if (when.starts_with(kUntil)) {
        const auto until = parseMoment(when.substr(std::string(kUntil).size()));
        if (!until) {
            problem = kExpected;
            return std::nullopt;
        }
        window.oneOff = true;
        window.until = *until;
        return window;
    }
    // HH:MM-HH:MM(days)
    const auto start = clockAt(when, 0);
    // A weekly value is exactly 20 characters: "HH:MM-HH:MM(", seven day letters and ")". Because
    // !end ends the test early, the fixed-offset reads below only happen on a string of that size.
    const auto end = when.size() == 20 ? clockAt(when, 6) : std::nullopt;
    if (!start || !end || when[5] != '-' || when[11] != '(' || when[19] != ')' ||
        !validDays(when.substr(12, 7))) {
        problem = kExpected;
        return std::nullopt;
    }
    window.startMinute = *start;
    window.endMinute = *end;
    window.days = when.substr(12, 7);
    return window;
}

std::string MaintenanceWindow::text() const {
    // Rebuilds the line in the form parse accepts, so a parsed window written back reads the same.
    if (oneOff)
        return device + "," + kUntil + timeText(until);
    return device + "," + clockText(startMinute) + "-" + clockText(endMinute) + "(" + days + ")";
}

std::optional<LocalTime> MaintenanceWindow::endIfActive(const LocalTime& now) const {
    const long long nowMinutes = minutesOf(now);
    if (oneOff) {
        // A one-off has no start: it is in force at any moment before its end.
        if (nowMinutes < minutesOf(until))
            return until;
        return std::nullopt;
    }
    const int ofDay = now.hour * 60 + now.minute;
    const long long midnight = nowMinutes - ofDay;
    const auto startsOn = [this](int isoWeekday) {
        const auto at = static_cast<std::size_t>(isoWeekday - 1);
        // Guards a weekday outside 1..7, such as an unset one, which would otherwise index outside
        // days.
        return isoWeekday >= 1 && at < days.size() && days[at] != '-';
    };
    const int yesterday = now.isoWeekday == 1 ? 7 : now.isoWeekday - 1;
    // Equal start and end count as passing midnight, so such a window runs from its start to the
    // same time the next day, a whole day.
    const bool passesMidnight = endMinute <= startMinute;
    if (!passesMidnight) {
        if (startsOn(now.isoWeekday) && ofDay >= startMinute && ofDay < endMinute)
            return fromMinutes(midnight + endMinute, now.utcOffsetSeconds);
        return std::nullopt;
    }
    // Example with 22:00-02:00(MTWTF--): at Friday 23:00 this branch gives Saturday 02:00. At
    // Saturday 01:00 today is '-', but Friday started the window and 60 < 120, so the next branch
    // also gives Saturday 02:00.
    if (startsOn(now.isoWeekday) && ofDay >= startMinute)
        return fromMinutes(midnight + kMinutesPerDay + endMinute, now.utcOffsetSeconds);
    if (startsOn(yesterday) && ofDay < endMinute)
        return fromMinutes(midnight + endMinute, now.utcOffsetSeconds);
    return std::nullopt;
}

std::optional<LocalTime>
MaintenanceWindow::activeUntil(const std::vector<MaintenanceWindow>& windows,
                               const std::string& device, const LocalTime& now) {
    std::optional<LocalTime> latest;
    for (const MaintenanceWindow& window : windows) {
        if (window.device != device)
            continue;
        const auto end = window.endIfActive(now);
        // With several overlapping windows, the one reaching furthest wins. The strict comparison
        // keeps the first of equal ends.
        if (end && (!latest || minutesOf(*end) > minutesOf(*latest)))
            latest = end;
    }
    return latest;
}

MaintenanceWindow MaintenanceWindow::oneOffUntil(const std::string& device, const LocalTime& end) {
    MaintenanceWindow window;
    window.device = device;
    window.oneOff = true;
    // The round trip through fromMinutes drops the caller's offset and recomputes the weekday,
    // giving the same form parse gives.
    window.until = fromMinutes(minutesOf(end), 0);
    return window;
}

LocalTime MaintenanceWindow::minutesAfter(const LocalTime& now, int minutes) {
    return fromMinutes(minutesOf(now) + minutes, now.utcOffsetSeconds);
}

LocalTime MaintenanceWindow::tomorrowAt(const LocalTime& now, int hour, int minute) {
    // Example: at 23:50, tomorrowAt(now, 8, 0) is midnight + 1440 + 480 minutes, which is 08:00
    // the next day. Month and year rollovers are handled by fromMinutes.
    const long long midnight = minutesOf(now) - (now.hour * 60 + now.minute);
    return fromMinutes(midnight + kMinutesPerDay + hour * 60 + minute, now.utcOffsetSeconds);
}

std::string MaintenanceWindow::timeText(const LocalTime& moment) {
    // Fields are zero-padded, so the text has the fixed layout parseMoment reads back.
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", moment.year, moment.month,
                  moment.day, moment.hour, moment.minute);
    return text;
}

} // namespace tally
