#include "fakes/CycleFixture.h"
#include "fakes/EventLoopUntil.h"
#include "fakes/SlowLossyHost.h"
#include "platform/linux/SocketEchoPoller.h"
#include "ui/DeviceTipWindow.h"

#include <algorithm>
#include <cstdio>

namespace tally::test {
namespace {

constexpr int kCycles = 20;

class TipHistoryRealTest : public CycleFixture {
protected:
    TipHistoryRealTest() : CycleFixture(std::make_shared<SocketEchoPoller>()) {
        // A lost echo holds its check up for the whole time-out: keep it short.
        for (int index = 0; index < CheckCycle::kCheckers; ++index)
            cycle.checker(index).setPingTimeOut(400);
    }
};

// Real pings through the cycle to a host that answers late and loses some
// echoes; the tip then shows the delay and the loss it saw.
TEST_F(TipHistoryRealTest, ADelayedLossyHostShowsItsDelayAndLossInTheTip) {
    SlowLossyHost lossy;
    if (!lossy.ready())
        GTEST_SKIP() << SlowLossyHost::skipReason();
    devices.append(DeviceLine::encode("Lossy", lossy.address(), false, "None", "", false, ""));
    for (int round = 1; round <= kCycles; ++round) {
        ASSERT_TRUE(cycle.startBatch());
        ASSERT_TRUE(runHandOverUntil(
            *handOver, [&] { return host.cycles() == round; }, std::chrono::seconds(10)));
    }
    const std::deque<LatencyHistory::Check>& checks = cycle.history().checksOf(lossy.address());
    ASSERT_EQ(checks.size(), static_cast<std::size_t>(kCycles));

    DeviceTipWindow tip;
    tip.showTip({"Lossy", lossy.address()}, QRect(0, 40, 36, 26), QPoint(300, 200), QPoint(10, 8),
                checks);
    const std::string line = tip.strip().line();
    double least = 0, mean = 0, most = 0;
    int loss = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "rtt min/avg/max %lf/%lf/%lf ms, loss %d %%", &least, &mean,
                          &most, &loss),
              4)
        << line;
    // Every answered echo waited the delay; none the time-out. Microseconds
    // taken for milliseconds, or the reverse, land far outside.
    EXPECT_GE(least, SlowLossyHost::kDelayMs - 2) << line;
    EXPECT_GE(mean, SlowLossyHost::kDelayMs - 2) << line;
    EXPECT_LE(mean, 60) << line;
    EXPECT_LT(most, 400) << line;

    // At least 40 echoes: at random (netem), 30 % lost stays within 8..55
    // but for odds below one in ten thousand; the responder loses exactly 20
    // of 48.
    const auto marked = [&](LatencyStrip::Mark mark) {
        return std::count_if(tip.strip().bars().begin(), tip.strip().bars().end(),
                             [&](const LatencyStrip::Bar& bar) { return bar.mark == mark; });
    };
    if (lossy.randomLoss()) {
        EXPECT_GE(loss, 8) << line;
        EXPECT_LE(loss, 55) << line;
    } else {
        // Lost over sent, not over answered (which would be 71 %).
        EXPECT_EQ(loss, SlowLossyHost::kResponderLossPercent) << line;
        EXPECT_EQ(marked(LatencyStrip::Mark::Lost), kCycles / 5);
        EXPECT_EQ(marked(LatencyStrip::Mark::PartlyLost), kCycles / 5);
        EXPECT_EQ(marked(LatencyStrip::Mark::Answered), kCycles * 3 / 5);
    }
    // A check with nothing answered shows as lost, whatever the loss came from.
    const auto allLost = std::count_if(checks.begin(), checks.end(), [](const auto& check) {
        return check.roundTripsMicroseconds.empty();
    });
    EXPECT_EQ(marked(LatencyStrip::Mark::Lost), allLost);
    EXPECT_EQ(tip.height(), 113);
}

} // namespace
} // namespace tally::test
