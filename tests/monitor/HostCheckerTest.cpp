#include "monitor/HostChecker.h"

#include "fakes/FakeEchoPoller.h"
#include "fakes/FakeServicePoller.h"
#include "fakes/ManualHandOver.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tally::test {
namespace {

using Answer = FakeEchoPoller::Answer;

// The poller's endings and the checker's hand-overs share one queue, as
// they share the user-interface thread's event loop.
class HostCheckerTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualHandOver> handOver = std::make_shared<ManualHandOver>();
    std::shared_ptr<FakeEchoPoller> echoes = std::make_shared<FakeEchoPoller>(handOver);
    std::shared_ptr<FakeServicePoller> services = std::make_shared<FakeServicePoller>();
    // Tag 7 lets the events confirm that they name this checker.
    std::unique_ptr<HostChecker> checker =
        std::make_unique<HostChecker>(7, echoes, handOver, ServiceProbes{services});
    std::vector<std::string> events; // events and log lines in order
    std::vector<std::string> setupFailures;

    void SetUp() override {
        // Two echoes of 20 bytes per round, the figures that the expected log lines assume.
        checker->setPingCount(2);
        checker->setPingSize(20);
        checker->setEvents({
            .onLink =
                [&](HostChecker& sender) {
                    EXPECT_EQ(&sender, checker.get());
                    EXPECT_EQ(sender.tag(), 7);
                    events.push_back("OnLink");
                },
            .onNoLink = [&](HostChecker&) { events.push_back("OnNoLink"); },
            .onCheckLink =
                [&](HostChecker&, bool link) {
                    events.push_back(link ? "OnCheckLink true" : "OnCheckLink false");
                },
            .onLog =
                [&](HostChecker&, const std::string& id, std::string& msg, std::uint8_t& level,
                    TLogStatus& status) {
                    // Each log line is recorded as id|message|level|status.
                    events.push_back(id + "|" + msg + "|" + std::to_string(level) + "|" +
                                     std::to_string(static_cast<int>(status)));
                    msg = "changed by the handler"; // ignored by the checker
                },
            .onEchoSetupFailure = [&](HostChecker&,
                                      const std::string& why) { setupFailures.push_back(why); },
        });
    }

    bool checkEnded() {
        // rfind at position 0 is a prefix test, so the check counts as over once its last event is
        // onCheckLink.
        return handOver->runUntil(
            [&] { return !events.empty() && events.back().rfind("OnCheckLink", 0) == 0; });
    }
};

struct EventCase {
    const char* what;
    std::vector<Answer> answers; // one per echo in the order sent; the last repeats
    bool link;
    int sent; // echoes of both rounds
    // Echoes answered across both rounds, which equals the number of round trips kept.
    int answered;
};

// A first round lost in full goes out once more before the check fails; a
// round with one answer decides at once. The ping lines come first, then the
// result line and the two events.
TEST_F(HostCheckerTest, ReportsLinkWhenAnyPingWasAnswered) {
    const Answer yes = FakeEchoPoller::answered();
    const Answer lost = FakeEchoPoller::timedOut();
    // Worked row "both lost, then one of two answered": the first round loses both echoes, so a
    // second round goes out and its second echo answers. That makes four sent, one answered, and a
    // link found.
    const std::vector<EventCase> cases = {
        {"both answered", {yes}, true, 2, 2},
        {"one of two lost", {yes, lost}, true, 2, 1},
        {"both lost, then answered", {lost, lost, yes}, true, 4, 2},
        {"both lost, then one of two answered", {lost, lost, lost, yes}, true, 4, 1},
        {"both lost twice", {lost}, false, 4, 0},
        {"unreachable twice counts as failed", {{0, 11003}}, false, 4, 0},
    };
    checker->setHostName("pc1");
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        const std::size_t pingedBefore = echoes->hostsPinged().size();
        echoes->answer("pc1", c.answers);
        checker->startCheck();
        ASSERT_TRUE(checkEnded());
        const auto sent = static_cast<std::size_t>(c.sent);
        // One log line per echo sent, followed by the result line and two events.
        ASSERT_EQ(events.size(), sent + 3);
        const std::vector<std::string> tail =
            c.link ? std::vector<std::string>{"Link checker|There is link to pc1.|96|9", "OnLink",
                                              "OnCheckLink true"}
                   : std::vector<std::string>{"Link checker|No link to pc1.|96|9", "OnNoLink",
                                              "OnCheckLink false"};
        EXPECT_EQ(std::vector<std::string>(events.begin() + c.sent, events.end()), tail);
        EXPECT_EQ(echoes->hostsPinged().size() - pingedBefore, sent);
        EXPECT_EQ(checker->lastCheckEchoes().sent, c.sent);
        EXPECT_EQ(checker->lastCheckEchoes().roundTripsMicroseconds.size(),
                  static_cast<std::size_t>(c.answered));
        // A failure reason is kept only when no link was found.
        EXPECT_EQ(checker->lastCheckEchoes().failureReason.empty(), c.link);
    }
}

// The second round leaves as soon as the first is known lost, and the check
// ends only with it.
TEST_F(HostCheckerTest, ALostRoundIsSentAgainAtOnceBeforeTheCheckEnds) {
    checker->setHostName("pc1");
    echoes->answer("pc1", {FakeEchoPoller::timedOut(), FakeEchoPoller::timedOut(),
                           FakeEchoPoller::answered()});
    echoes->hold();
    // The first round goes out held. Releasing it lets it end lost, and the poller is held again
    // so that the second round stays out.
    checker->startCheck();
    echoes->release();
    echoes->hold();
    // Four pings show that the second round left before any result was reported.
    ASSERT_TRUE(handOver->runUntil([&] { return echoes->hostsPinged().size() == 4u; }));
    EXPECT_EQ(echoes->outstanding(), 2);
    EXPECT_EQ(events.size(), 2u); // the lost round's ping lines, no result
    echoes->release();
    ASSERT_TRUE(checkEnded());
    EXPECT_EQ(events.back(), "OnCheckLink true");
    EXPECT_EQ(checker->lastCheckEchoes().sent, 4);
}

// A service address is checked once, by its own kind of check, within the
// ping time-out; the answer is the check's one echo.
TEST_F(HostCheckerTest, ServiceAddressesAreCheckedOnceInsteadOfPinged) {
    struct Case {
        const char* host;
        const char* asked; // empty: no check is made
        std::vector<std::string> tail;
        std::vector<std::uint32_t> roundTrips;
        bool unattempted = false;
        std::string reason = {};
    };
    // The service fake answers by address. up gives a round trip in microseconds and a text, down
    // gives a text and a reason, and notAttempted gives a cause.
    services->answer("db.lan:5432", FakeServicePoller::up(1500, "Connected"));
    services->answer("https://web.lan/health", FakeServicePoller::up(42000, "HTTP status 204"));
    services->answer("http://web.lan/gone", FakeServicePoller::down("HTTP status 404", "HTTP 404"));
    services->answer("busy.lan:22", FakeServicePoller::notAttempted("no thread to check on"));
    // Each row gives what the probe is asked, as kind, trimmed address and time-out, or nothing at
    // all. An answer of 1500 microseconds is logged as 1ms and one of 42000 as 42ms.
    const Case cases[] = {
        {"tcp://db.lan:5432",
         "tcp db.lan:5432 2000",
         {"Link checker|Check of tcp://db.lan:5432, Connected from 10.0.0.9 in 1ms|64|8",
          "Link checker|There is link to tcp://db.lan:5432.|96|9", "OnLink", "OnCheckLink true"},
         {1500}},
        {" https://web.lan/health ",
         "http https://web.lan/health 2000",
         {"Link checker|Check of https://web.lan/health, HTTP status 204 from 10.0.0.9 in "
          "42ms|64|8",
          "Link checker|There is link to  https://web.lan/health .|96|9", "OnLink",
          "OnCheckLink true"},
         {42000}},
        {"http://web.lan/gone",
         "http http://web.lan/gone 2000",
         {"Link checker|Check of http://web.lan/gone, HTTP status 404|64|3",
          "Link checker|No link to http://web.lan/gone.|96|9", "OnNoLink", "OnCheckLink false"},
         {},
         false,
         "HTTP 404"},
        {"tcp://db.lan",
         "",
         {"Link checker|Check of tcp://db.lan, Not a service address: a tcp:// address needs a "
          "port, as in tcp://HOST:PORT|64|3",
          "Link checker|No link to tcp://db.lan.|96|9", "OnNoLink", "OnCheckLink false"},
         {},
         false,
         "Not a service address: a tcp:// address needs a port, as in tcp://HOST:PORT"},
        // Says nothing about the service: the cycle counts it as not attempted.
        {"tcp://busy.lan:22",
         "tcp busy.lan:22 2000",
         {"Link checker|Check of tcp://busy.lan:22, not attempted, no thread to check on|64|3",
          "Link checker|No link to tcp://busy.lan:22.|96|9", "OnNoLink", "OnCheckLink false"},
         {},
         true},
    };
    // The 2000 ms time-out is what each service check is asked with.
    checker->setPingTimeOut(2000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        events.clear();
        const std::size_t askedBefore = services->asked().size();
        checker->setHostName(c.host);
        checker->startCheck();
        ASSERT_TRUE(checkEnded());
        EXPECT_EQ(events, c.tail);
        const std::vector<std::string> asked = services->asked();
        EXPECT_EQ(
            std::vector<std::string>(asked.begin() + static_cast<long>(askedBefore), asked.end()),
            *c.asked == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.asked});
        // A service check counts as one echo whatever its outcome.
        EXPECT_EQ(checker->lastCheckEchoes().sent, 1);
        EXPECT_EQ(checker->lastCheckEchoes().roundTripsMicroseconds, c.roundTrips);
        EXPECT_EQ(checker->lastCheckUnattempted(), c.unattempted);
        // A not-attempted check's reason is not compared.
        if (!c.unattempted) {
            EXPECT_EQ(checker->lastCheckEchoes().failureReason, c.reason);
        }
    }
    // No row pinged, so service addresses never reach the echo poller.
    EXPECT_TRUE(echoes->hostsPinged().empty());
}

TEST_F(HostCheckerTest, WithoutItsCheckAServiceAddressFailsAndSaysSo) {
    // Built without service probes, so an http address fails at once and nothing is pinged.
    HostChecker bare(0, echoes, handOver);
    bool noLink = false;
    std::string line;
    bare.setEvents(
        {.onNoLink = [&](HostChecker&) { noLink = true; },
         .onLog =
             [&](HostChecker&, const std::string&, std::string& msg, std::uint8_t&, TLogStatus&) {
                 // Keeps only the first log line, the check line, and not the result line that
                 // follows it.
                 if (line.empty())
                     line = msg;
             }});
    bare.setHostName("http://web.lan/");
    bare.startCheck();
    ASSERT_TRUE(handOver->runUntil([&] { return noLink; }));
    EXPECT_EQ(line, "Check of http://web.lan/, No http check available");
    EXPECT_TRUE(echoes->hostsPinged().empty());
}

TEST_F(HostCheckerTest, PingLogLines) {
    // Spaces around the name are trimmed for the ping but kept in the log lines.
    checker->setHostName("  pc1 ");
    echoes->answer("pc1", {FakeEchoPoller::answered(), FakeEchoPoller::timedOut()});
    checker->startCheck();
    ASSERT_TRUE(checkEnded());
    // The two ping lines may end in either order, so they are sorted before comparing.
    std::vector<std::string> pingLines(events.begin(), events.begin() + 2);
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
    // Only the answered echo's round trip, 3250 microseconds, is kept.
    EXPECT_EQ(checker->lastCheckEchoes().roundTripsMicroseconds,
              (std::vector<std::uint32_t>{3250}));
}

TEST_F(HostCheckerTest, ZeroAndBlankWritesAreIgnored) {
    // Zero count, size, TTL and time-out, and blank host names, leave the previous values in
    // place: 2 and 20 from SetUp, and the defaults 64, 1500 and "localhost".
    checker->setPingCount(0);
    checker->setPingSize(0);
    checker->setTtl(0);
    checker->setPingTimeOut(0);
    checker->setHostName("   ");
    checker->setHostName("");
    EXPECT_EQ(checker->pingCount(), 2);
    EXPECT_EQ(checker->pingSize(), 20);
    EXPECT_EQ(checker->ttl(), 64);
    EXPECT_EQ(checker->pingTimeOut(), 1500);
    EXPECT_EQ(checker->hostName(), "localhost");
    // Nonzero values are taken as given.
    checker->setPingCount(3);
    checker->setTtl(9);
    checker->setPingTimeOut(2000);
    EXPECT_EQ(checker->pingCount(), 3);
    EXPECT_EQ(checker->ttl(), 9);
    EXPECT_EQ(checker->pingTimeOut(), 2000);
}

// The pings of twelve checkers sharing the poller are all out at once, and
// each checker hears only of its own.
TEST_F(HostCheckerTest, CheckersSharingAPollerHaveAllTheirPingsOutTogether) {
    std::vector<std::unique_ptr<HostChecker>> batch;
    std::vector<int> results(12);
    // Tags 0 to 11 index the results. Even hosts answer, and odd hosts lose every echo.
    for (int i = 0; i < 12; ++i) {
        batch.push_back(std::make_unique<HostChecker>(i, echoes, handOver));
        batch.back()->setPingCount(2);
        batch.back()->setHostName("pc" + std::to_string(i));
        // A link adds 1 and a failure adds 100. After round r each slot must read r or 100r, which
        // shows both which result came and that exactly one came per check.
        batch.back()->setEvents({.onCheckLink = [&results](HostChecker& sender, bool link) {
            results[static_cast<std::size_t>(sender.tag())] += link ? 1 : 100;
        }});
        echoes->answer("pc" + std::to_string(i),
                       {i % 2 == 0 ? FakeEchoPoller::answered() : FakeEchoPoller::timedOut()});
    }
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        echoes->hold();
        for (auto& one : batch)
            one->startCheck();
        // Twelve checkers with two echoes each put all 24 out at once. The odd hosts' second
        // rounds follow only after release.
        EXPECT_EQ(echoes->outstanding(), 24);
        echoes->release();
        ASSERT_TRUE(handOver->runUntil([&] { return echoes->outstanding() == 0; }));
        // Drains the hand-overs still queued once the poller is idle.
        handOver->runPending();
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(results[static_cast<std::size_t>(i)], (i % 2 == 0 ? 1 : 100) * round) << i;
    }
}

TEST_F(HostCheckerTest, AnEchoThatCannotBeSetUpFailsThePingAndSaysWhy) {
    echoes->setupFailure = "Unable to get ping handle: not allowed";
    // With resources not short, a setup failure means pinging is refused, not merely unattempted
    // this time.
    echoes->shortOfResources = false;
    checker->setHostName("pc1");
    checker->startCheck();
    ASSERT_TRUE(checkEnded());
    // The ping line carries no reply text and the failed status.
    EXPECT_EQ(events[0], "Link checker|Ping for pc1, |64|3");
    EXPECT_EQ(events.back(), "OnCheckLink false");
    // One setup failure per echo of the single round, so no second round follows a refusal.
    EXPECT_EQ(setupFailures.size(), 2u);
    EXPECT_TRUE(checker->lastCheckUnattempted());
}

TEST_F(HostCheckerTest, CompletionsAfterShutDownAreDropped) {
    checker->setHostName("pc1");
    echoes->hold();
    checker->startCheck();
    // Shuts down while both pings are held.
    checker->shutDown();
    EXPECT_TRUE(checker->shuttingDown());
    echoes->release();
    ASSERT_TRUE(handOver->runUntil([&] { return echoes->outstanding() == 0; }));
    handOver->runPending();
    // The pings were sent, but neither their endings nor any event reach the handlers.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(echoes->hostsPinged().size(), 2u);
}

TEST_F(HostCheckerTest, DestroyingACheckerDuringACheckNeitherWaitsNorCrashes) {
    checker->setHostName("pc1");
    echoes->hold();
    checker->startCheck();
    ASSERT_EQ(echoes->hostsPinged().size(), 2u);
    checker.reset(); // returns at once although both pings are held
    EXPECT_EQ(echoes->outstanding(), 2);
    echoes->release();
    // The poller's two endings run, and the checker hands nothing over.
    EXPECT_EQ(handOver->runPending(), 2);
    EXPECT_EQ(echoes->outstanding(), 0);
    EXPECT_TRUE(events.empty());
}

} // namespace
} // namespace tally::test

namespace tally::test {
namespace {

// A poller that records what it is asked and answers each request at once,
// on the calling thread, with the next outcome of its list.
class ScriptedPoller : public EchoPoller {
public:
    // Outcomes are consumed one per request, in order.
    explicit ScriptedPoller(std::vector<EchoOutcome> outcomes) : outcomes_(std::move(outcomes)) {}
    void submit(EchoRequest request, Done done) override {
        requests.push_back(std::move(request));
        // Answers before submit returns. at() throws std::out_of_range when more requests arrive
        // than outcomes were given, which fails the test.
        done(outcomes_.at(requests.size() - 1));
    }
    std::vector<EchoRequest> requests;

private:
    std::vector<EchoOutcome> outcomes_;
};

// An answered echo with the given round trip.
EchoOutcome answered(std::uint32_t microseconds) {
    EchoOutcome outcome;
    outcome.answered = true;
    outcome.reply.roundTripMicroseconds = microseconds;
    outcome.reply.addressText = "192.0.2.1";
    return outcome;
}

// An unanswered echo: errorText stands for a loss, setupError for a refusal, and shortage for a
// lack of sockets or threads.
EchoOutcome unanswered(std::string text, std::string setupError = {}, std::string shortage = {}) {
    EchoOutcome outcome;
    outcome.errorText = std::move(text);
    outcome.setupError = std::move(setupError);
    outcome.shortage = std::move(shortage);
    return outcome;
}

// Through a poller: the checker asks for its properties with the host
// trimmed, and reads each outcome as link, loss, refusal or shortage; an
// outcome given while the check starts is only reported after the hand-over,
// which carries the check's echoes together.
TEST(HostCheckerPollerTest, OutcomesOfThePollerDecideTheCheck) {
    struct Case {
        const char* name;
        std::vector<EchoOutcome> outcomes;
        bool link;
        bool unattempted;
        int setupFailures;
        int notAttempted;
    };
    // Row "one short, one lost": one echo was not attempted and one was lost. The check fails as
    // attempted, with one not-attempted report and no second round.
    const std::vector<Case> table = {
        {"one answered", {unanswered("Request timed out"), answered(900)}, true, false, 0, 0},
        {"none answered twice",
         {unanswered("Request timed out"), unanswered("Destination host unreachable"),
          unanswered("Request timed out"), unanswered("Request timed out")},
         false,
         false,
         0,
         0},
        {"none answered, then one",
         {unanswered("Request timed out"), unanswered("Request timed out"),
          unanswered("Request timed out"), answered(700)},
         true,
         false,
         0,
         0},
        {"pinging refused",
         {unanswered("", "no rights"), unanswered("", "no rights")},
         false,
         true,
         2,
         0},
        {"short of sockets",
         {unanswered("", "", "no socket"), unanswered("", "", "no socket")},
         false,
         true,
         0,
         2},
        {"one short, one lost",
         {unanswered("", "", "no socket"), unanswered("Request timed out")},
         false,
         false,
         0,
         1},
    };
    for (const Case& item : table) {
        SCOPED_TRACE(item.name);
        auto poller = std::make_shared<ScriptedPoller>(item.outcomes);
        auto handOver = std::make_shared<ManualHandOver>();
        HostChecker checker(0, poller, handOver);
        checker.setPingCount(2);
        checker.setPingSize(20);
        checker.setTtl(9);
        checker.setPingTimeOut(700);
        // Set with surrounding spaces, so the requests must show the host trimmed.
        checker.setHostName("  192.0.2.1 ");
        int ended = 0;
        bool link = false;
        int setupFailures = 0;
        int notAttempted = 0;
        checker.setEvents({
            .onCheckLink =
                [&](HostChecker&, bool found) {
                    ++ended;
                    link = found;
                },
            .onEchoSetupFailure = [&](HostChecker&, const std::string&) { ++setupFailures; },
            .onPingNotAttempted = [&](HostChecker&, const std::string&) { ++notAttempted; },
        });
        checker.startCheck();
        // The poller answered inside startCheck, yet nothing is reported until the hand-over runs.
        EXPECT_EQ(ended, 0) << "reported while the check started";
        // All echoes of the check travel in a single hand-over.
        EXPECT_EQ(handOver->pending(), 1u) << "the echoes of one check handed over apart";
        ASSERT_TRUE(handOver->runUntil([&] { return ended == 1; }));
        EXPECT_EQ(link, item.link);
        EXPECT_EQ(checker.lastCheckUnattempted(), item.unattempted);
        EXPECT_EQ(setupFailures, item.setupFailures);
        EXPECT_EQ(notAttempted, item.notAttempted);
        // Exactly as many requests as outcomes, so a second round went out only where the first
        // round ended in losses alone.
        ASSERT_EQ(poller->requests.size(), item.outcomes.size());
        for (const EchoRequest& request : poller->requests) {
            // Every request carries the trimmed host and the set size, TTL and time-out.
            EXPECT_EQ(request.host, "192.0.2.1");
            EXPECT_EQ(request.dataSize, 20);
            EXPECT_EQ(request.ttl, 9u);
            EXPECT_EQ(request.timeOutMs, 700u);
        }
    }
}

} // namespace
} // namespace tally::test
