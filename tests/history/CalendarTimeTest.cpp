/*
 * Checks CalendarTime's day counts, date and month parsing, time text with a UTC offset, local
 * midnight on either side of an offset change, and duration text.
 */
#include "history/CalendarTime.h"

#include "history/UtcOffsets.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

// Central European time: +01:00, +02:00 from 2026-03-29T01:00Z.
class SummerTimeZone : public UtcOffsets {
public:
    int offsetAt(std::int64_t utcTime) const override {
        return utcTime >= 1'774'746'000 ? 7200 : 3600;
    }
};

TEST(CalendarTime, DaysAndDatesConvertBothWays) {
    struct Case {
        CivilDate date;
        std::int64_t days;
    };
    // Day 0 is 1970-01-01, with negative counts before it, and each case is converted both ways.
    const Case cases[] = {{{1970, 1, 1}, 0},
                          {{1969, 12, 31}, -1},
                          {{2024, 2, 29}, 1'709'164'800 / 86'400},
                          {{2026, 12, 1}, 1'796'083'200 / 86'400},
                          {{2100, 3, 1}, 47'541}};
    for (const Case& test : cases) {
        EXPECT_EQ(CalendarTime::daysFromCivil(test.date), test.days);
        EXPECT_EQ(CalendarTime::civilFromDays(test.days), test.date);
    }
}

TEST(CalendarTime, OnlyRealDatesAndMonthsAreRead) {
    EXPECT_EQ(CalendarTime::parseDate("2024-02-29"), (CivilDate{2024, 2, 29}));
    EXPECT_EQ(CalendarTime::parseMonth("2026-12"), (CivilDate{2026, 12, 1}));
    // Refused: days that do not exist, fields of the wrong width, other separators, trailing text,
    // and empty or non-digit input.
    for (const char* bad : {"2023-02-29", "2026-13-01", "2026-00-10", "2026-04-31", "2026-4-01",
                            "26-04-01", "2026/04/01", "2026-04-01x", "", "abcd-ef-gh"})
        EXPECT_FALSE(CalendarTime::parseDate(bad)) << bad;
    // A month must be exactly YYYY-MM; even a well-formed 1969-12 is refused.
    for (const char* bad : {"2026-13", "2026-1", "2026", "2026-12-01", "1969-12"})
        EXPECT_FALSE(CalendarTime::parseMonth(bad)) << bad;
}

TEST(CalendarTime, TimesCarryTheirLocalOffset) {
    const std::int64_t time = 1'796'958'720; // 2026-12-11T03:12:00Z
    EXPECT_EQ(CalendarTime::isoTime(time, 0), "2026-12-11T03:12:00+00:00");
    EXPECT_EQ(CalendarTime::isoTime(time, 3600), "2026-12-11T04:12:00+01:00");
    // A negative half-hour offset moves the time back 9 h 30 min, into the previous day.
    EXPECT_EQ(CalendarTime::isoTime(time, -(9 * 3600 + 1800)), "2026-12-10T17:42:00-09:30");
    // Minute text has no seconds and no offset.
    EXPECT_EQ(CalendarTime::minuteText(time, 0), "2026-12-11 03:12");

    // Local midnight on both sides of the change to summer time.
    const SummerTimeZone zone;
    // The offset in force at that midnight applies, +01:00 on 1 March and +02:00 on 1 April, so
    // midnight falls one hour and then two hours before 00:00Z.
    EXPECT_EQ(CalendarTime::localMidnight({2026, 3, 1}, zone), 1'772'319'600); // 02-28T23:00Z
    EXPECT_EQ(CalendarTime::localMidnight({2026, 4, 1}, zone), 1'774'994'400); // 03-31T22:00Z
}

TEST(CalendarTime, DurationsReadAsMinutesHoursAndDays) {
    // Durations are cut down to whole minutes, so 59 s reads 0 min. From a day up, only days and
    // hours are shown.
    EXPECT_EQ(CalendarTime::durationText(59), "0 min");
    EXPECT_EQ(CalendarTime::durationText(240), "4 min");
    EXPECT_EQ(CalendarTime::durationText(2 * 3600 + 5 * 60), "2 h 5 min");
    EXPECT_EQ(CalendarTime::durationText(3 * 86'400 + 4 * 3600 + 59), "3 d 4 h");
}

} // namespace
} // namespace tally
