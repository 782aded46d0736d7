/*
 * Checks how UptimeText turns uptime ratios and the last outage into the short tip lines.
 */
#include "history/UptimeText.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

TEST(UptimeText, PercentagesRoundDownToTwoDecimals) {
    struct Case {
        double ratio;
        const char* text;
    };
    // Ratios become percentages cut, not rounded, at two decimals, with trailing zeros dropped:
    // 0.99999 gives 99.999 and so 99.99, 0.998 gives 99.8, and 0.00004 gives 0.
    const Case cases[] = {{1.0, "100"},       {0.99999, "99.99"}, {0.9993, "99.93"},
                          {0.99937, "99.93"}, {0.998, "99.8"},    {0.5, "50"},
                          {0.0, "0"},         {0.00004, "0"}};
    for (const Case& test : cases)
        EXPECT_EQ(UptimeText::percent(test.ratio), test.text) << test.ratio;
}

TEST(UptimeText, TheTipLinesSayUptimeAndTheLastOutage) {
    DeviceUptime uptime;
    EXPECT_EQ(UptimeText::line(uptime), "");
    // The ratio of each window is its second number over its first: 99930 / 100000 = 0.9993, shown
    // as 99.93.
    uptime.day = {100'000, 99'930};
    uptime.week = {1'000'000, 998'000};
    uptime.month = {3'000'000, 3'000'000};
    EXPECT_EQ(UptimeText::line(uptime), "up 99.93 % 24 h, 99.8 % 7 d, 100 % 30 d");
    // An empty window shows as a dash, while an uptime with no window and no outage gives an empty
    // line.
    uptime.day = {};
    EXPECT_EQ(UptimeText::line(uptime), "up - 24 h, 99.8 % 7 d, 100 % 30 d");

    const std::int64_t start = 1'796'958'720; // 2026-12-11T03:12:00Z
    EXPECT_EQ(UptimeText::lastOutageLine(uptime, start, 0), "");
    uptime.lastOutage = OutageRecord{"mail", "https://mail.lan/", start, start + 240, "HTTP 502"};
    // An outage of 240 seconds reads as 4 min.
    EXPECT_EQ(UptimeText::lastOutageLine(uptime, start + 9999, 0),
              "last down 2026-12-11 03:12, 4 min, HTTP 502");
    uptime.lastOutage->end.reset();
    // An outage without an end reads as still down; the third argument moves the shown time, and
    // 3600 seconds put it an hour later.
    EXPECT_EQ(UptimeText::lastOutageLine(uptime, start + 9999, 3600),
              "down since 2026-12-11 04:12, HTTP 502");
}

} // namespace
} // namespace tally
