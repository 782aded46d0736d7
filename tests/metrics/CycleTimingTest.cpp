/*
 * Checks that CycleTiming measures each cycle from started to completed on the injected clock and
 * counts every completed call.
 */
#include "metrics/CycleTiming.h"

#include "fakes/FakeClock.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

TEST(CycleTimingTest, MeasuresFromStartToCompletionOnTheMonotonicClock) {
    test::FakeClock clock;
    CycleTiming timing(clock);
    EXPECT_FALSE(timing.lastDurationSeconds());
    EXPECT_EQ(timing.cyclesCompleted(), 0u);

    clock.ticks = 10'000;
    timing.started();
    clock.ticks = 12'345;
    timing.completed();
    ASSERT_TRUE(timing.lastDurationSeconds());
    // 12345 - 10000 = 2345 ticks read as 2.345 seconds, so a tick of the fake clock counts as a
    // millisecond.
    EXPECT_DOUBLE_EQ(*timing.lastDurationSeconds(), 2.345);
    EXPECT_EQ(timing.cyclesCompleted(), 1u);

    // A cycle with nothing to check counts but has no duration of its own.
    clock.ticks = 20'000;
    // A completed call without a started call before it adds to the count and keeps the earlier
    // duration.
    timing.completed();
    EXPECT_DOUBLE_EQ(*timing.lastDurationSeconds(), 2.345);
    EXPECT_EQ(timing.cyclesCompleted(), 2u);

    clock.ticks = 30'000;
    timing.started();
    clock.ticks = 30'500;
    timing.completed();
    EXPECT_DOUBLE_EQ(*timing.lastDurationSeconds(), 0.5);
    EXPECT_EQ(timing.cyclesCompleted(), 3u);
}

} // namespace
} // namespace tally
