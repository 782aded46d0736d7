#include "fakes/CycleFixture.h"
#include "fakes/SilentHost.h"
#include "platform/linux/TICMP.h"

namespace tally::test {
namespace {

class RealCycleTest : public CycleFixture {
protected:
    RealCycleTest() : CycleFixture(std::make_shared<TICMPFactory>()) {}
};

TEST_F(RealCycleTest, LoopbackDevicesAndOneSilentHostInThreeBatches) {
    SilentHost silent;
    if (!silent.ready())
        GTEST_SKIP() << SilentHost::skipReason();
    for (int i = 1; i <= 25; ++i)
        devices.append(DeviceLine::encode("Loop" + std::to_string(i),
                                          "127.0.0." + std::to_string(i), false, "None", "", false,
                                          ""));
    devices.append(DeviceLine::encode("Silent", silent.address(), false, "None", "", false, ""));
    devices.append(DeviceLine::encode("Local", "localhost", false, "None", "", false, ""));

    ASSERT_TRUE(cycle.startBatch());
    ASSERT_TRUE(handOver->runUntil([&] { return host.cycles() == 1; }, std::chrono::seconds(20)));

    EXPECT_EQ(board.highlights, (std::vector<std::string>{"0-11", "12-23", "24-26"}));
    EXPECT_EQ(host.failedPerCycle.front(), "Silent");
    EXPECT_TRUE(host.notAllowedMessages.empty());
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(board.tileState(i), i == 25 ? TileState::Dead : TileState::OK) << "device " << i;
}

} // namespace
} // namespace tally::test
