/*
 * Tests the arithmetic of HistoryTiers without a store. summarize folds checks into hourly
 * summaries, and rollUp folds those into daily ones. due turns progress marks and the current time
 * into the ranges of work to do, and into the times before which checks and days are dropped.
 * Every tier must keep the sums of the checks beneath it.
 */
#include "history/HistoryTiers.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

constexpr std::int64_t kStart = 1'796'083'200; // 2026-12-01T00:00:00Z

// Up checks get round trips of half, once and twice rttUs, so the minimum and maximum differ from
// the average.
CheckRecord checkAt(std::int64_t time, const std::string& device, Verdict verdict,
                    std::uint32_t rttUs = 1000) {
    CheckRecord check{.time = time,
                      .device = device,
                      .host = device + ".lan",
                      .verdict = verdict,
                      .reason = verdict == Verdict::Failed ? "timed out" : "",
                      .sent = 2,
                      .lost = verdict == Verdict::Up ? 0 : 2,
                      .roundTrips = std::nullopt,
                      .intervalSeconds = 300};
    if (verdict == Verdict::NotAttempted)
        check.sent = check.lost = 0;
    if (verdict == Verdict::Up)
        check.roundTrips = RoundTrips{rttUs / 2, rttUs, rttUs * 2};
    return check;
}

// Two devices over two days, every five minutes: "a" fails one check in
// seven, "b" is not attempted in one of eleven.
std::vector<CheckRecord> twoDays() {
    std::vector<CheckRecord> checks;
    // Two days at 300 seconds is 576 cycles per device, with n running from 0 to 575.
    for (std::int64_t t = kStart, n = 0; t < kStart + 2 * HistoryTiers::kDay; t += 300, ++n) {
        checks.push_back(checkAt(t, "a", n % 7 == 0 ? Verdict::Failed : Verdict::Up,
                                 static_cast<std::uint32_t>(500 + n % 13 * 100)));
        checks.push_back(checkAt(t, "b", n % 11 == 0 ? Verdict::NotAttempted : Verdict::Up));
    }
    return checks;
}

PeriodSummary total(const std::vector<PeriodSummary>& summaries, const std::string& device) {
    PeriodSummary sum;
    for (const PeriodSummary& summary : summaries)
        if (summary.device == device)
            sum.merge(summary);
    return sum;
}

TEST(HistoryTiers, HoursAndDaysHoldTheSumsOfTheirChecks) {
    const auto checks = twoDays();
    const auto hours = HistoryTiers::summarize(checks, HistoryTiers::kHour);
    // 48 hours for each of two devices; an hour holds 3600 / 300 = 12 checks.
    ASSERT_EQ(hours.size(), 2U * 48U);
    EXPECT_EQ(hours.front().start, kStart);
    EXPECT_EQ(hours.front().checks, 12);

    const auto days = HistoryTiers::rollUp(hours, HistoryTiers::kDay);
    // Two days for each of two devices.
    ASSERT_EQ(days.size(), 4U);
    for (const std::string device : {"a", "b"}) {
        SCOPED_TRACE(device);
        PeriodSummary direct;
        for (const CheckRecord& check : checks)
            if (check.device == device)
                direct.add(check);
        for (const auto* tier : {&hours, &days}) {
            const PeriodSummary sum = total(*tier, device);
            EXPECT_EQ(sum.checks, direct.checks);
            EXPECT_EQ(sum.failures, direct.failures);
            EXPECT_EQ(sum.notAttempted, direct.notAttempted);
            EXPECT_EQ(sum.sent, direct.sent);
            EXPECT_EQ(sum.lost, direct.lost);
            EXPECT_EQ(sum.secondsChecked, direct.secondsChecked);
            EXPECT_EQ(sum.secondsUp, direct.secondsUp);
            ASSERT_TRUE(sum.roundTrips.has_value());
            EXPECT_EQ(sum.roundTrips->minUs, direct.roundTrips->minUs);
            EXPECT_EQ(sum.roundTrips->maxUs, direct.roundTrips->maxUs);
            // Averages of averages are weighted by their answered echoes.
            EXPECT_NEAR(sum.roundTrips->avgUs, direct.roundTrips->avgUs, 1.0);
        }
    }
    const PeriodSummary a = total(days, "a");
    // n % 7 == 0 holds for n in 0..575 at 0, 7, …, 574, which is 83 times, the same as (576 + 6) /
    // 7.
    EXPECT_EQ(a.failures, (576 + 6) / 7);
    // 576 - 83 = 493 Up checks of 300 seconds each, giving 147900 seconds up.
    EXPECT_EQ(a.secondsUp, (576 - a.failures) * 300);
    // Checks not attempted say nothing about the time up.
    const PeriodSummary b = total(days, "b");
    // n % 11 == 0 holds 53 times in 0..575, so 523 checks count 156900 seconds checked.
    EXPECT_EQ(b.secondsChecked, (576 - b.notAttempted) * 300);
    // Not-attempted checks alone still give Up, while "a"'s failures give Failed.
    EXPECT_EQ(b.verdict(), Verdict::Up);
    EXPECT_EQ(a.verdict(), Verdict::Failed);
}

TEST(HistoryTiers, DueWorkFollowsTheMarks) {
    // now is 3 hours and 17 seconds into day 10; hour and day are now truncated to its hour and to
    // its day.
    const std::int64_t now = kStart + 10 * HistoryTiers::kDay + 3 * HistoryTiers::kHour + 17;
    const std::int64_t hour = kStart + 10 * HistoryTiers::kDay + 3 * HistoryTiers::kHour;
    const std::int64_t day = kStart + 10 * HistoryTiers::kDay;
    struct Case {
        const char* name;
        HistoryTiers::Progress progress;
        std::int64_t hoursFrom;
        std::int64_t daysFrom;
    };
    // For an empty store each range starts where it ends, so nothing is due. On first start both
    // ranges begin at the oldest check truncated, and 9 days + 1234 seconds truncates to 9 days
    // for both. Once marks exist, the ranges begin at the marks.
    const Case cases[] = {
        {"an empty store has nothing due", {}, hour, day},
        {"first start summarizes from the oldest check",
         {.oldestCheck = kStart + 9 * HistoryTiers::kDay + 1234},
         kStart + 9 * HistoryTiers::kDay,
         kStart + 9 * HistoryTiers::kDay},
        {"a program stopped for two days catches up",
         {.hoursDoneUntil = hour - 50 * HistoryTiers::kHour,
          .daysDoneUntil = day - 2 * HistoryTiers::kDay,
          .oldestCheck = kStart + 3 * HistoryTiers::kDay,
          .oldestHour = kStart},
         hour - 50 * HistoryTiers::kHour,
         day - 2 * HistoryTiers::kDay},
        {"nothing is due within the hour",
         {.hoursDoneUntil = hour, .daysDoneUntil = day, .oldestHour = kStart},
         hour,
         day},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto due = HistoryTiers::due(now, test.progress);
        EXPECT_EQ(due.hoursFrom, test.hoursFrom);
        EXPECT_EQ(due.hoursTo, hour);
        EXPECT_EQ(due.daysFrom, test.daysFrom);
        EXPECT_EQ(due.daysTo, day);
        // In every case, checks are dropped before the hour seven days back, and days before now
        // less 1826 days.
        EXPECT_EQ(due.checksBefore, hour - 7 * HistoryTiers::kDay);
        EXPECT_EQ(due.daysBefore, now - 1826 * HistoryTiers::kDay);
    }
    // Checks stay until their hour is summarized, even after a week.
    const auto stalled = HistoryTiers::due(now, {});
    EXPECT_LE(stalled.checksBefore, stalled.hoursTo);
    // hourOf rounds down, not toward zero, so -1 falls in the hour that starts at -3600.
    EXPECT_EQ(HistoryTiers::hourOf(-1), -3600);
}

} // namespace
} // namespace tally
