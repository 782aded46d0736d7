#include "fakes/CycleFixture.h"
#include "fakes/Ipv6Host.h"
#include "fakes/SilentHost.h"
#include "monitor/PingWorkerPool.h"
#include "monitor/THostChecker.h"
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

TEST_F(RealCycleTest, Ipv6DevicesReadOkOrDeadLikeIpv4Ones) {
    Ipv6Host answering(Ipv6Host::Echo::Answers);
    Ipv6Host silent(Ipv6Host::Echo::Silent);
    if (!answering.ready() || !silent.ready())
        GTEST_SKIP() << Ipv6Host::skipReason();
    devices.append(DeviceLine::encode("Loop6", "::1", false, "None", "", false, ""));
    devices.append(DeviceLine::encode("Near6", answering.address(), false, "None", "", false, ""));
    devices.append(DeviceLine::encode("Quiet6", silent.address(), false, "None", "", false, ""));

    ASSERT_TRUE(cycle.startBatch());
    ASSERT_TRUE(handOver->runUntil([&] { return host.cycles() == 1; }, std::chrono::seconds(20)));

    EXPECT_EQ(host.failedPerCycle.front(), "Quiet6");
    EXPECT_EQ(board.tileState(0), TileState::OK);
    EXPECT_EQ(board.tileState(1), TileState::OK);
    EXPECT_EQ(board.tileState(2), TileState::Dead);
}

// The log line of an answered ping names the answering IPv6 address as text.
TEST(RealCheckerTest, Ipv6RepliesAreLoggedWithTheirAddress) {
    std::shared_ptr<TICMPFactory> echoes = std::make_shared<TICMPFactory>();
    try {
        echoes->create();
    } catch (const EchoSetupError& failure) {
        GTEST_SKIP() << "needs root or net.ipv4.ping_group_range: " << failure.what();
    }
    auto handOver = std::make_shared<ManualHandOver>();
    THostChecker checker(0, echoes, handOver, std::make_shared<PingWorkerPool>());
    checker.setPingCount(1);
    checker.setPingSize(20);
    checker.setHostName("::1");
    std::vector<std::string> lines;
    int links = 0;
    checker.setEvents({
        .onLink = [&](THostChecker&) { ++links; },
        .onLog = [&](THostChecker&, const std::string&, std::string& msg, std::uint8_t&,
                     TLogStatus&) { lines.push_back(msg); },
    });
    checker.startCheck();
    ASSERT_TRUE(handOver->runUntil([&] { return links == 1; }));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("Ping for ::1, received 20 bytes from ::1 in ", 0), 0u) << lines[0];
}

} // namespace
} // namespace tally::test
