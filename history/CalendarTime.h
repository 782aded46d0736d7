#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tally {

class UtcOffsets;

// A day of the calendar.
struct CivilDate {
    int year = 1970;
    int month = 1; // 1 to 12
    int day = 1;   // 1 to 31

    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// Dates and times as the history writes and reads them.
class CalendarTime {
public:
    // Days since 1970-01-01 and back.
    static std::int64_t daysFromCivil(const CivilDate& date);
    static CivilDate civilFromDays(std::int64_t days);
    static CivilDate nextMonth(const CivilDate& date);

    // "YYYY-MM-DD" of a real day; nothing otherwise.
    static std::optional<CivilDate> parseDate(std::string_view text);
    // "YYYY-MM": the first of that month.
    static std::optional<CivilDate> parseMonth(std::string_view text);

    // The UTC time of local midnight at the start of date.
    static std::int64_t localMidnight(const CivilDate& date, const UtcOffsets& zone);

    // ISO 8601 with the local offset: "2026-12-11T03:12:00+01:00".
    static std::string isoTime(std::int64_t utcTime, int offsetSeconds);
    // "2026-12-11 03:12", local.
    static std::string minuteText(std::int64_t utcTime, int offsetSeconds);
    // "4 min", "2 h 5 min", "3 d 4 h"; "0 min" below a minute.
    static std::string durationText(std::int64_t seconds);
};

} // namespace tally
