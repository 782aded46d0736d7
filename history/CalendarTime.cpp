/*
 * Converts between calendar dates and day counts from the epoch, parses the history's date and
 * month arguments, finds the UTC instant of a local midnight, and formats UTC times as local text
 * and durations as coarse text. The day-count conversions use floor division so that times before
 * the epoch still land on the right day. localClock builds on them to split an offset-shifted time
 * into date and clock fields for the two formatters.
 */
#include "history/CalendarTime.h"

#include "history/UtcOffsets.h"

#include <array>
#include <cstdio>

namespace tally {

namespace {

constexpr std::int64_t kDaySeconds = 86'400;

bool isLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12, since any other value indexes outside kDays; parseDate only calls
    // this after parseMonth has checked the month.
    return month == 2 && isLeap(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// Reads count ASCII digits starting at from, with no sign; the caller must make sure from + count
// fits in text, and any non-digit yields nothing.
std::optional<int> digits(std::string_view text, std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    // Rounds toward minus infinity for a positive divisor: floorDiv(-1, 86400) is -1, not 0, so
    // the second before the epoch becomes second 86399, 23:59:59 of the previous day, in
    // localClock.
    return value % divisor < 0 ? quotient - 1 : quotient;
}

struct LocalClock {
    CivilDate date;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

LocalClock localClock(std::int64_t utcTime, int offsetSeconds) {
    const std::int64_t local = utcTime + offsetSeconds;
    const std::int64_t days = floorDiv(local, kDaySeconds);
    const auto secondOfDay = static_cast<int>(local - days * kDaySeconds);
    return {CalendarTime::civilFromDays(days), secondOfDay / 3600, secondOfDay / 60 % 60,
            secondOfDay % 60};
}

} // namespace

// The proleptic Gregorian calendar counted in eras of 400 years.
std::int64_t CalendarTime::daysFromCivil(const CivilDate& date) {
    // Years are counted from March so the leap day ends the year, and January and February belong
    // to the year before. For the epoch day this gives year 1969, era 4, yearOfEra 369, dayOfYear
    // 306 and dayOfEra 135080, and 4 * 146097 + 135080 - 719468 is day 0.
    const std::int64_t year = date.year - (date.month <= 2 ? 1 : 0);
    const std::int64_t era = floorDiv(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear =
        (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - 719'468;
}

CivilDate CalendarTime::civilFromDays(std::int64_t days) {
    days += 719'468;
    const std::int64_t era = floorDiv(days, 146'097);
    const std::int64_t dayOfEra = days - era * 146'097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula of daysFromCivil: shiftedMonth 0 is March and 10 and 11 are
    // January and February, which the year below moves on by one.
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const auto day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const auto month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    const auto year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

CivilDate CalendarTime::nextMonth(const CivilDate& date) {
    return date.month == 12 ? CivilDate{date.year + 1, 1, 1}
                            : CivilDate{date.year, date.month + 1, 1};
}

std::optional<CivilDate> CalendarTime::parseDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto month = parseMonth(text.substr(0, 7));
    const auto day = digits(text, 8, 2);
    if (!month || !day || *day < 1 || *day > daysInMonth(month->year, month->month))
        return std::nullopt;
    return CivilDate{month->year, month->month, *day};
}

std::optional<CivilDate> CalendarTime::parseMonth(std::string_view text) {
    if (text.size() != 7 || text[4] != '-')
        return std::nullopt;
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    // Years before 1970 are refused, and four digits cap the year at 9999.
    if (!year || !month || *year < 1970 || *month < 1 || *month > 12)
        return std::nullopt;
    return CivilDate{*year, *month, 1};
}

std::int64_t CalendarTime::localMidnight(const CivilDate& date, const UtcOffsets& zone) {
    const std::int64_t asUtc = daysFromCivil(date) * kDaySeconds;
    // The offset at the guess, then at the corrected time: right on both
    // sides of a change of offset.
    std::int64_t guess = asUtc - zone.offsetAt(asUtc);
    // With a constant offset of +3600, both passes give asUtc - 3600; the second lookup uses the
    // offset at the corrected instant rather than at asUtc.
    guess = asUtc - zone.offsetAt(guess);
    return guess;
}

std::string CalendarTime::isoTime(std::int64_t utcTime, int offsetSeconds) {
    const LocalClock clock = localClock(utcTime, offsetSeconds);
    // The sign is printed apart from the magnitude, so -19800 seconds gives 330 minutes and the
    // suffix -05:30.
    const int offsetMinutes = (offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) / 60;
    std::array<char, 40> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d",
                  clock.date.year, clock.date.month, clock.date.day, clock.hour, clock.minute,
                  clock.second, offsetSeconds < 0 ? '-' : '+', offsetMinutes / 60,
                  offsetMinutes % 60);
    return text.data();
}

std::string CalendarTime::minuteText(std::int64_t utcTime, int offsetSeconds) {
    const LocalClock clock = localClock(utcTime, offsetSeconds);
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02d %02d:%02d", clock.date.year,
                  clock.date.month, clock.date.day, clock.hour, clock.minute);
    return text.data();
}

std::string CalendarTime::durationText(std::int64_t seconds) {
    // Negative durations count as zero and every unit truncates: 90061 seconds is 1501 minutes, 25
    // hours and 1 day, written "1 d 1 h".
    const std::int64_t minutes = (seconds < 0 ? 0 : seconds) / 60;
    const std::int64_t hours = minutes / 60;
    const std::int64_t days = hours / 24;
    if (days > 0)
        return std::to_string(days) + " d " + std::to_string(hours % 24) + " h";
    if (hours > 0)
        return std::to_string(hours) + " h " + std::to_string(minutes % 60) + " min";
    return std::to_string(minutes) + " min";
}

} // namespace tally
