#include "support/BusyWait.h"

#include "fakes/FakeClock.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace tally::test {
namespace {

struct WaitCase {
    int seconds;
    std::uint64_t advancePerRead;
    int expectedPasses;
};

TEST(BusyWaitTest, WaitSecondsRunsEventsUntilTimeHasPassed) {
    // clang-format off
    const std::vector<WaitCase> cases = {
        {1, 250, 4}, // elapsed reaches exactly 1000 ms on the fourth pass
        {1, 300, 4}, // 900 ms is not enough, 1200 ms is
        {2, 2000, 1}, // the first read after the pass already suffices
        {0, 0, 1}, // no wait still runs the events once
        {-5, 0, 1}, // a negative wait is no wait
        {3'000'000, 1'000'000'000, 3}, // 3e9 ms does not fit a 32-bit count
    };
    // clang-format on
    for (const auto& c : cases) {
        FakeClock clock;
        clock.ticks = 5000;
        clock.advancePerRead = c.advancePerRead;
        int passes = 0;
        waitSeconds(c.seconds, clock, [&] { ++passes; });
        EXPECT_EQ(passes, c.expectedPasses) << c.seconds << " s, " << c.advancePerRead << " ms";
    }
}

TEST(BusyWaitTest, WaitSecondsStopsWhenClockGoesBackwards) {
    FakeClock clock;
    clock.ticks = 5000;
    clock.advancePerRead = 1;
    int passes = 0;
    waitSeconds(10, clock, [&] {
        if (++passes == 3)
            clock.ticks = 4999;
    });
    EXPECT_EQ(passes, 3);
}

} // namespace
} // namespace tally::test
