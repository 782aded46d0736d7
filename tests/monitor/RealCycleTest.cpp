/*
 * Runs whole check cycles against real sockets and a real service poller, with hosts on this
 * machine. The tests show that pinged, IPv6 and service devices end up OK or Dead on the board and
 * in the latency history. CycleFixture supplies the device list, cycle, board, host and hand-over.
 * Each test appends device lines, starts a batch and pumps the hand-over until the host has seen
 * one cycle, giving up after 20 seconds. A test skips itself when the machine cannot give it a
 * silent host, IPv6 or the right to ping.
 */
#include "fakes/CoreApplication.h"
#include "fakes/CycleFixture.h"
#include "fakes/EventLoopUntil.h"
#include "fakes/Ipv6Host.h"
#include "fakes/LocalHttpServer.h"
#include "fakes/PingRights.h"
#include "fakes/SilentHost.h"
#include "monitor/HostChecker.h"
#include "platform/linux/QtServicePoller.h"
#include "platform/linux/SocketEchoPoller.h"

#include <mutex>

namespace tally::test {
namespace {

// The poller works from the event loop of the thread that makes it.
std::shared_ptr<SocketEchoPoller> eventLoopPoller() {
    prepareEventLoop();
    return std::make_shared<SocketEchoPoller>();
}

// Pings through the poller the program uses.
class RealCycleTest : public CycleFixture {
protected:
    RealCycleTest() : CycleFixture(eventLoopPoller()) {}
};

TEST_F(RealCycleTest, LoopbackDevicesAndOneSilentHostInThreeBatches) {
    SilentHost silent;
    if (!silent.ready())
        GTEST_SKIP() << SilentHost::skipReason();
    // Twenty-five loopback addresses, one silent host and localhost make 27 devices. At 12 per
    // batch they split into 0-11, 12-23 and 24-26, and the silent host at index 25 is the only
    // Dead tile.
    for (int i = 1; i <= 25; ++i)
        devices.append(DeviceLine::encode("Loop" + std::to_string(i),
                                          "127.0.0." + std::to_string(i), false, "None", "", false,
                                          ""));
    devices.append(DeviceLine::encode("Silent", silent.address(), false, "None", "", false, ""));
    devices.append(DeviceLine::encode("Local", "localhost", false, "None", "", false, ""));

    ASSERT_TRUE(cycle.startBatch());
    ASSERT_TRUE(runHandOverUntil(
        *handOver, [&] { return host.cycles() == 1; }, std::chrono::seconds(20)));

    EXPECT_EQ(board.highlights, (std::vector<std::string>{"0-11", "12-23", "24-26"}));
    EXPECT_EQ(host.failedPerCycle.front(), "Silent");
    EXPECT_TRUE(host.notAllowedMessages.empty());
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(board.tileState(i), i == 25 ? TileState::Dead : TileState::OK) << "device " << i;
    // Its lost pair went out once more, and its history says so.
    const auto& silentChecks = cycle.history().checksOf(silent.address());
    ASSERT_EQ(silentChecks.size(), 1u);
    EXPECT_EQ(silentChecks.back().echoesSent, 4);
    EXPECT_EQ(silentChecks.back().echoesLost(), 4);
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
    ASSERT_TRUE(runHandOverUntil(
        *handOver, [&] { return host.cycles() == 1; }, std::chrono::seconds(20)));

    EXPECT_EQ(host.failedPerCycle.front(), "Quiet6");
    EXPECT_EQ(board.tileState(0), TileState::OK);
    EXPECT_EQ(board.tileState(1), TileState::OK);
    EXPECT_EQ(board.tileState(2), TileState::Dead);
}

// The real service checks, recording each tcp target they were given, its
// time-out and what they found.
class RecordingServicePoller : public ServicePoller {
public:
    // Requests other than tcp pass straight to the real poller. A tcp request is wrapped so that,
    // when the real poller finishes, its target, port, time-out and outcome detail are stored as
    // one line before the original callback runs.
    void submit(ServiceRequest request, Done done) override {
        if (request.kind != ServiceRequest::Kind::Tcp) {
            real_.submit(std::move(request), std::move(done));
            return;
        }
        // The line is built before request is moved away. For example, host h, port 80, 2000 ms
        // and the detail "Connection timed out" give "h:80 2000 Connection timed out".
        const std::string asked = request.host + ":" + std::to_string(request.port) + " " +
                                  std::to_string(request.timeOutMs) + " ";
        real_.submit(std::move(request),
                     [this, asked, done = std::move(done)](ProbeOutcome outcome) {
                         {
                             // The completion may run on the real poller's thread, so the push
                             // takes the same mutex that callsTo reads under.
                             const std::lock_guard lock(mutex_);
                             calls_.push_back(asked + outcome.detail);
                         }
                         // done is called after the lock is released, so a callback that calls
                         // callsTo cannot block on the non-recursive mutex.
                         done(std::move(outcome));
                     });
    }
    std::vector<std::string> callsTo(const std::string& host) const {
        const std::lock_guard lock(mutex_);
        std::vector<std::string> found;
        for (const std::string& call : calls_)
            if (call.rfind(host + ":", 0) == 0)
                found.push_back(call);
        return found;
    }

private:
    mutable std::mutex mutex_; // before real_, whose thread may use it until it goes
    // This is also declared before real_, so like the mutex it is destroyed after the poller.
    std::vector<std::string> calls_;
    QtServicePoller real_;
};

class RealServiceCycleTest : public CycleFixture {
protected:
    RealServiceCycleTest() : CycleFixture(eventLoopPoller(), {.poller = services}) {}

    static inline std::shared_ptr<RecordingServicePoller> services;
    // The core application is ensured before the QtServicePoller inside the recording poller is
    // constructed. That one poller is then shared by every test in the suite until
    // TearDownTestSuite releases it.
    static void SetUpTestSuite() {
        test::ensureCoreApplication();
        services = std::make_shared<RecordingServicePoller>();
    }
    static void TearDownTestSuite() { services.reset(); }
};

// Service devices share a batch with pinged ones and read OK or Dead like
// them; a silent address costs its slot one time-out, in a single check.
TEST_F(RealServiceCycleTest, ServiceDevicesAmidPingedOnes) {
    SilentHost silent;
    if (!silent.ready() || !silent.dropAllTraffic())
        GTEST_SKIP() << SilentHost::skipReason();
    // Clearing the proxy variables keeps any proxy named in the environment out of the way of the
    // HTTP checks to the local server.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy"})
        ::unsetenv(name);
    LocalHttpServer web([](const std::string& target) {
        return target == "/" ? LocalHttpServer::Answer::page(200, "fine")
                             : LocalHttpServer::Answer::page(404, "gone");
    });
    const std::string port = web.address().substr(web.address().rfind(':') + 1);
    const std::string quiet = "tcp://" + silent.address() + ":80";
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"Loop", "127.0.0.1"},
        {"Web", web.address() + "/"},
        {"Gone", web.address() + "/gone"},
        {"Port", "tcp://127.0.0.1:" + port},
        {"Quiet", quiet},
        {"Nowhere", "tcp://127.0.0.1"}, // no port: does not parse
    };
    for (const auto& [name, hostField] : entries)
        devices.append(DeviceLine::encode(name, hostField, false, "None", "", false, ""));

    ASSERT_TRUE(cycle.startBatch());
    ASSERT_TRUE(runHandOverUntil(
        *handOver, [&] { return host.cycles() == 1; }, std::chrono::seconds(20)));

    // Loop answers pings, Web gets 200 on /, Gone gets 404, Port connects, Quiet times out and
    // Nowhere has no port to parse. So indexes 2, 4 and 5 read Dead, and all six fit one batch,
    // 0-5.
    const TileState expected[] = {TileState::OK, TileState::OK,   TileState::Dead,
                                  TileState::OK, TileState::Dead, TileState::Dead};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(board.tileState(i), expected[i]) << entries[static_cast<std::size_t>(i)].first;
    EXPECT_EQ(board.highlights, (std::vector<std::string>{"0-5"}));
    // The silent address was tried only once, with a 2000 ms time-out. Its history entry counts
    // that attempt as one echo sent and one lost.
    EXPECT_EQ(services->callsTo(silent.address()),
              (std::vector<std::string>{silent.address() + ":80 2000 Connection timed out"}));
    const auto& quietChecks = cycle.history().checksOf(quiet);
    ASSERT_EQ(quietChecks.size(), 1u);
    EXPECT_EQ(quietChecks.back().echoesSent, 1);
    EXPECT_EQ(quietChecks.back().echoesLost(), 1);
    const auto& webChecks = cycle.history().checksOf(web.address() + "/");
    ASSERT_EQ(webChecks.size(), 1u);
    EXPECT_EQ(webChecks.back().roundTripsMicroseconds.size(), 1u);
}

// The log line of an answered ping names the answering IPv6 address as text.
TEST(RealCheckerTest, Ipv6RepliesAreLoggedWithTheirAddress) {
    SKIP_WITHOUT_PINGING();
    auto handOver = std::make_shared<ManualHandOver>();
    HostChecker checker(0, eventLoopPoller(), handOver);
    checker.setPingCount(1);
    checker.setPingSize(20);
    checker.setHostName("::1");
    std::vector<std::string> lines;
    int links = 0;
    checker.setEvents({
        .onLink = [&](HostChecker&) { ++links; },
        .onLog = [&](HostChecker&, const std::string&, std::string& msg, std::uint8_t&,
                     TLogStatus&) { lines.push_back(msg); },
    });
    checker.startCheck();
    ASSERT_TRUE(runHandOverUntil(*handOver, [&] { return links == 1; }));
    ASSERT_FALSE(lines.empty());
    // rfind at position 0 tests for a prefix, so the measured time at the end of the line is free
    // to vary.
    EXPECT_EQ(lines[0].rfind("Ping for ::1, received 20 bytes from ::1 in ", 0), 0u) << lines[0];
}

} // namespace
} // namespace tally::test
