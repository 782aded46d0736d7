/*
 * Drives LatencyHistory through record, summaryOf, checksOf and keepOnly. A table of checks
 * recorded for one host is compared with the summary line and loss percentage it yields. A second
 * test checks the cap on kept checks and the pruning of hosts no longer listed.
 */
#include "monitor/LatencyHistory.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tally {
namespace {

using Check = LatencyHistory::Check;

struct SummaryCase {
    const char* what;
    std::vector<Check> checks;
    std::string line;
    int lossPercent;
};

// Each Check pairs the echoes sent with the round trips answered, in microseconds. In the last row
// six echoes were sent and five answered, so the loss is 1/6, about 16.7 %, shown as 17.
TEST(LatencyHistoryTest, SummarisesRoundTripsAndLossesOverTheKeptChecks) {
    // clang-format off: one row per line
    const std::vector<SummaryCase> cases = {
        {"never checked",               {},                                     "",                                          0},
        {"all answered",                {{2, {300, 500}}, {2, {400, 1200}}},    "rtt min/avg/max 0.3/0.6/1.2 ms, loss 0 %",   0},
        {"one echo of two lost",        {{2, {250}}},                           "rtt min/avg/max 0.2/0.2/0.2 ms, loss 50 %",  50},
        {"nothing answered",            {{2, {}}, {2, {}}},                     "rtt min/avg/max -/-/- ms, loss 100 %",       100},
        {"loss rounds to whole percent", {{2, {1000, 1000}}, {2, {1000, 1000}}, {2, {1000}}}, "rtt min/avg/max 1.0/1.0/1.0 ms, loss 17 %", 17},
    };
    // clang-format on
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.what);
        LatencyHistory history;
        for (const Check& check : c.checks)
            history.record("pc", check);
        const LatencyHistory::Summary summary = history.summaryOf("pc");
        EXPECT_EQ(summary.line(), c.line);
        EXPECT_EQ(summary.lossPercent(), c.lossPercent);
        EXPECT_EQ(summary.checks, static_cast<int>(c.checks.size()));
    }
}

TEST(LatencyHistoryTest, KeepsTheLastSixtyChecksOfHostsStillListed) {
    LatencyHistory history;
    // This records 75 checks of two echoes each. With 60 kept, the oldest one left is check 16,
    // and the summary counts 60 × 2 = 120 echoes sent.
    for (std::uint32_t i = 1; i <= 75; ++i)
        history.record("pc", {2, {i, i}});
    history.record("gone", {2, {}});
    ASSERT_EQ(history.checksOf("pc").size(), LatencyHistory::kChecksKept);
    EXPECT_EQ(history.checksOf("pc").front().roundTripsMicroseconds.front(), 16u);
    EXPECT_EQ(history.summaryOf("pc").echoesSent, 120);

    // Listing a host that was never recorded does not add it, so only pc remains.
    history.keepOnly({"pc", "never seen"});
    EXPECT_EQ(history.hostCount(), 1u);
    EXPECT_TRUE(history.checksOf("gone").empty());
}

} // namespace
} // namespace tally
