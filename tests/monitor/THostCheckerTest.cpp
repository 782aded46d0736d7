/*
 * Tests THostChecker with a fake echo factory and a manual hand-over. A ping finishes only when
 * the fake lets it, and its result reaches the checker only when the test pumps the hand-over.
 * Every event and log line is appended to one list in the order it arrives. The tests cover the
 * link verdict, the log text, ignored zero or blank settings, one-by-one pinging, the auto-check
 * timer, echo set-up failure, and completions that arrive after shut-down or destruction.
 */
#include "monitor/THostChecker.h"

#include "fakes/FakeEcho.h"
#include "fakes/ManualHandOver.h"
#include "fakes/RecordingUi.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tally::test {
namespace {

using Answer = FakeEchoFactory::Answer;

class THostCheckerTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeEchoFactory> echoes = std::make_shared<FakeEchoFactory>();
    std::shared_ptr<ManualHandOver> handOver = std::make_shared<ManualHandOver>();
    // Stands in for the auto-check timer, recording start, stop and interval changes in calls. It
    // is declared before checker, so it outlives the checker.
    RecordingUi timer;
    std::unique_ptr<THostChecker> checker =
        std::make_unique<THostChecker>(echoes, handOver, &timer);
    std::vector<std::string> events; // events and log lines in order

    void SetUp() override {
        checker->SetPingCount(2);
        checker->SetPingSize(20);
        checker->OnLink = [&](THostChecker& sender) {
            EXPECT_EQ(&sender, checker.get());
            events.push_back("OnLink");
        };
        checker->OnNoLink = [&](THostChecker&) { events.push_back("OnNoLink"); };
        checker->OnCheckLink = [&](THostChecker&, bool link) {
            events.push_back(link ? "OnCheckLink true" : "OnCheckLink false");
        };
        checker->OnLog = [&](THostChecker&, const std::string& id, std::string& msg,
                             std::uint8_t& level, TLogStatus& status) {
            // Log entries are stored as id|message|level|status, with the level and status as
            // numbers.
            events.push_back(id + "|" + msg + "|" + std::to_string(level) + "|" +
                             std::to_string(static_cast<int>(status)));
            msg = "changed by the handler"; // ignored by the checker
        };
    }

    // OnCheckLink is the last entry of each check, after the result line and OnLink or OnNoLink,
    // so the hand-over is pumped until such an entry is last.
    bool checkEnded() {
        return handOver->runUntil(
            [&] { return !events.empty() && events.back().rfind("OnCheckLink", 0) == 0; });
    }
};

struct EventCase {
    const char* what;
    std::vector<Answer> answers;
    std::vector<std::string> tail; // the last three entries: result line and events
};

// Each check gives five entries. The first two are ping lines, skipped here because their order is
// not fixed, as PingLogLines shows by sorting them.
TEST_F(THostCheckerTest, ReportsLinkWhenAnyPingWasAnswered) {
    const std::vector<EventCase> cases = {
        {"both answered",
         {FakeEchoFactory::answered()},
         {"Link checker|There is link to pc1.|96|9", "OnLink", "OnCheckLink true"}},
        {"one of two answered",
         {FakeEchoFactory::answered(), FakeEchoFactory::timedOut()},
         {"Link checker|There is link to pc1.|96|9", "OnLink", "OnCheckLink true"}},
        {"none answered",
         {FakeEchoFactory::timedOut()},
         {"Link checker|No link to pc1.|96|9", "OnNoLink", "OnCheckLink false"}},
        {"unreachable counts as failed",
         {{0, 11003}},
         {"Link checker|No link to pc1.|96|9", "OnNoLink", "OnCheckLink false"}},
    };
    checker->SetHostName("pc1");
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        echoes->answer("pc1", c.answers);
        checker->StartCheck();
        ASSERT_TRUE(checkEnded());
        ASSERT_EQ(events.size(), 5u); // two ping lines, the result line, two events
        EXPECT_EQ(std::vector<std::string>(events.begin() + 2, events.end()), c.tail);
    }
}

TEST_F(THostCheckerTest, PingLogLines) {
    checker->SetHostName("  pc1 ");
    echoes->answer("pc1", {FakeEchoFactory::answered(), FakeEchoFactory::timedOut()});
    checker->StartCheck();
    ASSERT_TRUE(checkEnded());
    std::vector<std::string> pingLines(events.begin(), events.begin() + 2);
    // Sorting puts the time-out line first, since "R" sorts before "r" after the otherwise equal
    // prefix.
    std::sort(pingLines.begin(), pingLines.end());
    // Pinged trimmed, logged as given; size 20 from PingSize; stDontCare 8,
    // stFailed 3.
    EXPECT_EQ(pingLines,
              (std::vector<std::string>{
                  "Link checker|Ping for   pc1 , Request timed out|64|3",
                  "Link checker|Ping for   pc1 , received 20 bytes from 127.0.0.1 in 3ms|64|8",
              }));
    EXPECT_EQ(events[2], "Link checker|There is link to   pc1 .|96|9");
    EXPECT_EQ(echoes->hostsPinged(), (std::vector<std::string>{"pc1", "pc1"}));
}

TEST_F(THostCheckerTest, ZeroAndBlankWritesAreIgnored) {
    // None of these zero or blank writes changes anything. Ping count and size keep the 2 and 20
    // from SetUp, and the others keep their defaults.
    checker->SetPingCount(0);
    checker->SetPingSize(0);
    checker->SetTTL(0);
    checker->SetPingTimeOut(0);
    checker->SetAutoCheckPeriod(0);
    checker->SetHostName("   ");
    checker->SetHostName("");
    EXPECT_EQ(checker->PingCount(), 2);
    EXPECT_EQ(checker->PingSize(), 20);
    EXPECT_EQ(checker->TTL(), 64);
    EXPECT_EQ(checker->PingTimeOut(), 1500);
    EXPECT_EQ(checker->AutoCheckPeriod(), 10000);
    EXPECT_EQ(checker->HostName(), "localhost");
    checker->SetPingCount(3);
    checker->SetTTL(9);
    checker->SetPingTimeOut(2000);
    checker->SetAutoCheckPeriod(4000);
    EXPECT_EQ(checker->PingCount(), 3);
    EXPECT_EQ(checker->TTL(), 9);
    EXPECT_EQ(checker->PingTimeOut(), 2000);
    // A new auto-check period reaches the timer as an interval change.
    EXPECT_EQ(timer.calls.back(), "timer interval 4000");
}

TEST_F(THostCheckerTest, OneByOneSendsThePingsInTurn) {
    checker->PingMode = THostChecker_PingMode::hpmOneByOne;
    checker->SetPingCount(3);
    checker->SetHostName("pc1");
    // While the fake holds its answers, one-by-one mode has sent only one ping. The other two go
    // out after release.
    echoes->hold();
    checker->StartCheck();
    ASSERT_TRUE(handOver->runUntil([&] { return echoes->hostsPinged().size() == 1; }));
    echoes->release();
    ASSERT_TRUE(checkEnded());
    EXPECT_EQ(echoes->hostsPinged().size(), 3u);
    EXPECT_EQ(events.size(), 6u); // three ping lines, the result line, two events
}

TEST_F(THostCheckerTest, AutoCheckStartsChecksOnlyWhenOn) {
    checker->SetHostName("pc1");
    // With auto-check off a tick starts nothing. Turning it on starts the timer, and the next tick
    // runs a full check.
    checker->autoCheckTick();
    EXPECT_TRUE(echoes->hostsPinged().empty());
    checker->SetAutoCheck(true);
    EXPECT_EQ(timer.calls.back(), "timer start");
    checker->autoCheckTick();
    ASSERT_TRUE(checkEnded());
    checker->SetAutoCheck(false);
    EXPECT_EQ(timer.calls.back(), "timer stop");
}

TEST_F(THostCheckerTest, AnEchoThatCannotBeSetUpFailsThePingAndSaysWhy) {
    echoes->setupFailure = "Unable to get ping handle: not allowed";
    std::vector<std::string> reasons;
    checker->OnEchoSetupFailure = [&](THostChecker&, const std::string& why) {
        reasons.push_back(why);
    };
    checker->SetHostName("pc1");
    checker->StartCheck();
    ASSERT_TRUE(checkEnded());
    // The ping line has nothing after the comma and status 3, stFailed. The reason goes to
    // OnEchoSetupFailure instead, once for each of the two pings.
    EXPECT_EQ(events[0], "Link checker|Ping for pc1, |64|3");
    EXPECT_EQ(events.back(), "OnCheckLink false");
    EXPECT_EQ(reasons.size(), 2u);
    EXPECT_TRUE(checker->lastCheckUnattempted());
}

TEST_F(THostCheckerTest, CompletionsAfterShutDownAreDropped) {
    checker->SetHostName("pc1");
    echoes->hold();
    checker->StartCheck();
    // The checker shuts down while both pings are still held, so their completions arrive only
    // afterwards.
    checker->shutDown();
    EXPECT_TRUE(checker->shuttingDown());
    checker->SetAutoCheck(true);
    checker->autoCheckTick(); // no new check while shutting down
    echoes->release();
    // Waits until running, a count of live ping threads, reaches 0. Then runPending delivers
    // whatever was queued, and the empty event list shows the checker dropped it.
    ASSERT_TRUE(handOver->runUntil([] { return TPingThread::running() == 0; }));
    handOver->runPending();
    EXPECT_TRUE(events.empty());
    // Only the two pings of the first check were sent.
    EXPECT_EQ(echoes->hostsPinged().size(), 2u);
}

TEST_F(THostCheckerTest, DestroyingACheckerDuringACheckNeitherWaitsNorCrashes) {
    checker->SetHostName("pc1");
    echoes->hold();
    checker->StartCheck();
    ASSERT_TRUE(handOver->runUntil([&] { return echoes->hostsPinged().size() == 2; }));
    checker.reset(); // returns at once although both pings are held
    // Both ping threads are still alive after the checker is gone.
    EXPECT_EQ(TPingThread::running(), 2);
    echoes->release();
    ASSERT_TRUE(handOver->runUntil([] { return TPingThread::running() == 0; }));
    EXPECT_EQ(handOver->runPending(), 0); // nothing was handed over
    EXPECT_TRUE(events.empty());
}

} // namespace
} // namespace tally::test
