#include "platform/linux/SocketEchoPoller.h"

#include "fakes/EventLoopUntil.h"
#include "fakes/Ipv6Host.h"
#include "fakes/PingRights.h"
#include "fakes/RoutedNamespaces.h"
#include "fakes/SilentHost.h"
#include "fakes/SilentNameServer.h"
#include "fakes/TemporaryFolder.h"
#include "fakes/TextFromChild.h"
#include "platform/IcmpStatus.h"
#include "platform/linux/IcmpSockets.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <iostream>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tally {
namespace {

// Submits every request at once and runs the event loop until every outcome
// is in, each counted; the limit is only a guard against a hang, far beyond
// any time-out.
struct Outcomes {
    std::vector<EchoOutcome> outcomes;
    std::vector<int> calls;
    int finished = 0;

    // held: the requests go out together, as a cycle's batch does.
    void submitAll(EchoPoller& poller, const std::vector<EchoRequest>& requests,
                   bool held = false) {
        outcomes.resize(requests.size());
        calls.resize(requests.size());
        if (held)
            poller.holdSends();
        for (std::size_t i = 0; i < requests.size(); ++i) {
            poller.submit(requests[i], [this, i](EchoOutcome outcome) {
                outcomes[i] = std::move(outcome);
                ++calls[i];
                ++finished;
            });
        }
        if (held)
            poller.sendHeld();
    }
    bool waitAll() {
        return test::runEventsUntil([&] { return finished >= static_cast<int>(outcomes.size()); });
    }
};

// The poller works from the event loop of the thread that makes it.
class SocketEchoPollerTest : public ::testing::Test {
protected:
    void SetUp() override { test::prepareEventLoop(); }
};

constexpr std::uint32_t kBatchTimeOutMs = 200;

EchoRequest request(std::string host, std::int32_t size = 20, std::uint32_t timeOutMs = 2000) {
    return {std::move(host), size, timeOutMs, 64};
}

// Many requests out at once, to many addresses and to the same one with
// different sizes: each takes its own reply and no other.
void everyRequestGetsItsOwnReply(bool held) {
    std::vector<EchoRequest> requests;
    for (int i = 1; i <= 24; ++i)
        requests.push_back(request("127.0.0." + std::to_string(i), i));
    for (int size = 30; size < 36; ++size)
        requests.push_back(request("::1", size));
    requests.push_back(request("::ffff:127.0.0.9", 7)); // pinged on IPv4
    SocketEchoPoller poller;
    Outcomes got;
    got.submitAll(poller, requests, held);
    ASSERT_TRUE(got.waitAll());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(requests[i].host);
        const EchoOutcome& outcome = got.outcomes[i];
        EXPECT_EQ(got.calls[i], 1);
        ASSERT_TRUE(outcome.answered) << outcome.errorText << outcome.setupError;
        EXPECT_EQ(outcome.reply.dataSize, requests[i].dataSize) << "another request's reply";
        const std::string expected =
            requests[i].host.rfind("::ffff:", 0) == 0 ? "127.0.0.9" : requests[i].host;
        EXPECT_EQ(outcome.reply.addressText, expected);
        EXPECT_LT(outcome.reply.roundTripTime, 2000u);
    }
}

TEST_F(SocketEchoPollerTest, EveryRequestOfABatchGetsItsOwnReply) {
    SKIP_WITHOUT_PINGING();
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "sent together" : "sent as submitted");
        everyRequestGetsItsOwnReply(held);
    }
}

// Requests held wait until they are sent together, and each one's round
// trip and time-out count from its own send, not from its submit.
TEST_F(SocketEchoPollerTest, HeldRequestsLeaveTogetherAndCountFromTheirSend) {
    SKIP_WITHOUT_PINGING();
    SocketEchoPoller poller;
    Outcomes got;
    poller.holdSends();
    std::vector<EchoRequest> requests;
    for (int i = 1; i <= 12; ++i)
        requests.push_back(request("127.0.0." + std::to_string(i), 20, kBatchTimeOutMs));
    requests.push_back(request("255.255.255.255")); // refused at once, held or not
    got.submitAll(poller, requests);
    test::runEventsUntil([] { return false; }, std::chrono::milliseconds(kBatchTimeOutMs + 100));
    EXPECT_EQ(got.finished, 1);
    EXPECT_EQ(got.outcomes.back().errorText, IcmpStatus::text(IcmpStatus::BadDestination));
    poller.sendHeld();
    ASSERT_TRUE(got.waitAll());
    for (std::size_t i = 0; i + 1 < requests.size(); ++i) {
        SCOPED_TRACE(requests[i].host);
        EXPECT_TRUE(got.outcomes[i].answered) << got.outcomes[i].errorText;
        // Loopback answers within microseconds, and still takes some.
        EXPECT_GT(got.outcomes[i].reply.roundTripMicroseconds, 0u);
        EXPECT_LT(got.outcomes[i].reply.roundTripMicroseconds, kBatchTimeOutMs * 1000);
    }
}

int threadsOfThisProcess() {
    int threads = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++threads;
    }
    return threads;
}

// Literal addresses are pinged from the event loop, with no thread of the
// poller's own, batch after batch.
TEST_F(SocketEchoPollerTest, NoThreadOfItsOwn) {
    SKIP_WITHOUT_PINGING();
    const int before = threadsOfThisProcess();
    SocketEchoPoller poller;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Outcomes got;
        got.submitAll(poller, {request("127.0.0.1"), request("::1")});
        EXPECT_LE(threadsOfThisProcess(), before);
        ASSERT_TRUE(got.waitAll());
        for (const EchoOutcome& outcome : got.outcomes)
            EXPECT_TRUE(outcome.answered) << outcome.errorText << outcome.shortage;
    }
}

// The event loop held up long past the time-out, as a busy window might: a
// reply that came in time is still answered, and its round trip is the
// kernel's, not the wait's.
TEST_F(SocketEchoPollerTest, AStalledEventLoopNeitherFailsNorStretchesATimelyReply) {
    SKIP_WITHOUT_PINGING();
    SocketEchoPoller poller;
    // As in the program, whose poller is made well before its first request:
    // the kernel stamps received packets a moment after a socket asks.
    test::runEventsUntil([] { return false; }, std::chrono::milliseconds(50));
    Outcomes got;
    got.submitAll(poller, {request("127.0.0.1", 20, 100), request("::1", 20, 100)});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_TRUE(got.waitAll());
    for (const EchoOutcome& outcome : got.outcomes) {
        EXPECT_TRUE(outcome.answered) << outcome.errorText;
        EXPECT_LT(outcome.reply.roundTripMicroseconds, 100'000u);
    }
}

// Requests by name wait for one look-up each name, off the event loop, and
// then go out like the others; a name that does not resolve fails alone.
TEST_F(SocketEchoPollerTest, NamesAreLookedUpOffTheEventLoop) {
    SKIP_WITHOUT_PINGING();
    SocketEchoPoller poller;
    Outcomes got;
    got.submitAll(poller, {request("localhost"), request("localhost"), request("127.0.0.1"),
                           request("no-such-host.invalid")});
    ASSERT_TRUE(got.waitAll());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(got.outcomes[i].answered) << i << ": " << got.outcomes[i].errorText;
    EXPECT_EQ(got.outcomes[3].errorText, IcmpStatus::text(IcmpStatus::BadDestination));
    for (const int calls : got.calls)
        EXPECT_EQ(calls, 1);
}

// A second batch through the same poller (its sockets stay open) after the
// first is over.
TEST_F(SocketEchoPollerTest, BatchAfterBatchIsAnswered) {
    SKIP_WITHOUT_PINGING();
    SocketEchoPoller poller;
    for (int batch = 0; batch < 3; ++batch) {
        Outcomes got;
        got.submitAll(poller, {request("127.0.0.1"), request("::1"), request("127.0.0.2")});
        ASSERT_TRUE(got.waitAll());
        for (const EchoOutcome& outcome : got.outcomes)
            EXPECT_TRUE(outcome.answered) << batch << ": " << outcome.errorText;
    }
}

// The request data is the sentence, cut to the size or padded with spaces,
// and comes back whole.
TEST_F(SocketEchoPollerTest, RequestDataIsTheSentencePaddedWithSpaces) {
    const std::string sentence = icmp::kSentence;
    ASSERT_EQ(sentence.size(), 45u);
    EXPECT_EQ(icmp::requestData(20), sentence.substr(0, 20));
    EXPECT_EQ(icmp::requestData(60), sentence + std::string(15, ' '));
    SKIP_WITHOUT_PINGING();
    SocketEchoPoller poller;
    Outcomes got;
    got.submitAll(poller, {request("127.0.0.1", 60), request("::1", 60)});
    ASSERT_TRUE(got.waitAll());
    for (const EchoOutcome& outcome : got.outcomes) {
        EXPECT_TRUE(outcome.answered) << outcome.errorText;
        EXPECT_EQ(outcome.reply.dataSize, 60);
    }
}

// Requests may be fragmented: one larger than the path takes in a single
// packet (loopback's MTU is 65536, of which IPv6 and ICMPv6 headers take 48
// bytes) is sent in pieces and answered, not refused as too big.
TEST_F(SocketEchoPollerTest, LargeRequestsAreFragmentedNotRefused) {
    SKIP_WITHOUT_PINGING();
    const std::vector<EchoRequest> requests = {
        request("127.0.0.1", icmp::kMaxDataSize),
        request("::1", 65488), // the most that fits unfragmented
        request("::1", 65489),
        request("::1", icmp::kMaxDataSize),
    };
    SocketEchoPoller poller;
    Outcomes got;
    got.submitAll(poller, requests);
    ASSERT_TRUE(got.waitAll());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(requests[i].host + " size " + std::to_string(requests[i].dataSize));
        EXPECT_TRUE(got.outcomes[i].answered) << got.outcomes[i].errorText;
        EXPECT_EQ(got.outcomes[i].reply.dataSize, requests[i].dataSize);
    }
}

TEST_F(SocketEchoPollerTest, RequestsThatCannotBeSentSayWhy) {
    SKIP_WITHOUT_PINGING();
    struct Case {
        EchoRequest request;
        std::int32_t status;
    };
    const std::vector<Case> table = {
        {request("no-such-host.invalid"), IcmpStatus::BadDestination},
        {request("fd00::1::2"), IcmpStatus::BadDestination},
        {request("fd00:7a11::g"), IcmpStatus::BadDestination},
        {request("[::1]"), IcmpStatus::BadDestination},
        {request(":::"), IcmpStatus::BadDestination},
        {request("255.255.255.255"), IcmpStatus::BadDestination},
        {request("127.0.0.1", -1), IcmpStatus::BadRequest},
        {request("127.0.0.1", 65501), IcmpStatus::BadRequest},
    };
    std::vector<EchoRequest> requests;
    for (const Case& item : table)
        requests.push_back(item.request);
    requests.push_back(request("127.0.0.1")); // still answered amid the failures
    SocketEchoPoller poller;
    Outcomes got;
    got.submitAll(poller, requests);
    ASSERT_TRUE(got.waitAll());
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].request.host + " size " + std::to_string(table[i].request.dataSize));
        EXPECT_FALSE(got.outcomes[i].answered);
        EXPECT_EQ(got.outcomes[i].errorText, IcmpStatus::text(table[i].status));
        EXPECT_TRUE(got.outcomes[i].setupError.empty());
        EXPECT_TRUE(got.outcomes[i].shortage.empty());
    }
    EXPECT_TRUE(got.outcomes.back().answered);
}

// Silent hosts of both families time out, each on its own deadline, while
// the replies of the others in the batch go on arriving.
TEST_F(SocketEchoPollerTest, SilentHostsTimeOutWhileTheOthersAreAnswered) {
    test::SilentHost silent;
    test::Ipv6Host silent6(test::Ipv6Host::Echo::Silent);
    if (!silent.ready() || !silent6.ready())
        GTEST_SKIP() << test::SilentHost::skipReason();
    SKIP_WITHOUT_PINGING();
    SocketEchoPoller poller;
    Outcomes got;
    got.submitAll(poller, {request(silent.address(), 20, 800), request("127.0.0.1"),
                           request(silent6.address(), 20, 800), request("::1"),
                           request(silent.address(), 20, 300)});
    ASSERT_TRUE(got.waitAll());
    for (const std::size_t silentOne : {0u, 2u, 4u}) {
        EXPECT_FALSE(got.outcomes[silentOne].answered) << silentOne;
        EXPECT_EQ(got.outcomes[silentOne].errorText, "Request timed out") << silentOne;
    }
    EXPECT_TRUE(got.outcomes[1].answered);
    EXPECT_TRUE(got.outcomes[3].answered);
}

// An IPv6 host in a namespace answers from its own address; a silent one
// times out although ::1 answers all the while.
TEST_F(SocketEchoPollerTest, Ipv6HostsInANamespaceAnswerOrStaySilent) {
    test::Ipv6Host answering(test::Ipv6Host::Echo::Answers);
    test::Ipv6Host silent(test::Ipv6Host::Echo::Silent);
    if (!answering.ready() || !silent.ready())
        GTEST_SKIP() << test::Ipv6Host::skipReason();
    SKIP_WITHOUT_PINGING();
    SocketEchoPoller poller;
    Outcomes got;
    std::vector<EchoRequest> requests = {request(answering.address()),
                                         request(silent.address(), 20, 700)};
    for (int i = 0; i < 8; ++i)
        requests.push_back(request("::1", 20 + i));
    got.submitAll(poller, requests);
    ASSERT_TRUE(got.waitAll());
    EXPECT_TRUE(got.outcomes[0].answered) << got.outcomes[0].errorText;
    EXPECT_EQ(got.outcomes[0].reply.addressText, answering.address());
    EXPECT_FALSE(got.outcomes[1].answered);
    EXPECT_EQ(got.outcomes[1].errorText, IcmpStatus::text(IcmpStatus::RequestTimedOut));
}

// Destroying the poller with requests out ends each of them once, as not
// attempted: nothing was learnt of the host.
TEST_F(SocketEchoPollerTest, DestroyedWithRequestsOutEndsEachOnce) {
    test::SilentHost silent;
    if (!silent.ready())
        GTEST_SKIP() << test::SilentHost::skipReason();
    SKIP_WITHOUT_PINGING();
    Outcomes got;
    {
        SocketEchoPoller poller;
        got.submitAll(
            poller, {request(silent.address(), 20, 60'000), request(silent.address(), 20, 60'000)});
        poller.holdSends(); // and one never sent
        got.outcomes.emplace_back();
        got.calls.push_back(0);
        poller.submit(request("127.0.0.1"), [&got](EchoOutcome outcome) {
            got.outcomes.back() = std::move(outcome);
            ++got.calls.back();
            ++got.finished;
        });
    }
    ASSERT_TRUE(got.waitAll());
    for (std::size_t i = 0; i < got.outcomes.size(); ++i) {
        EXPECT_EQ(got.calls[i], 1);
        EXPECT_FALSE(got.outcomes[i].shortage.empty());
    }
}

// Every outcome of both families in one batch, on both kinds of socket: error
// reports come through a ping socket's error queue, or as packets a raw
// socket matches to the request they quote, each to its own request.
TEST_F(SocketEchoPollerTest, ErrorReportsOfABatchReachTheirOwnRequests) {
    test::RoutedNamespaces net;
    if (!net.ready())
        GTEST_SKIP() << "needs root to create network namespaces";
    using Net = test::RoutedNamespaces;
    struct Case {
        std::string target;
        std::uint32_t ttl;
        std::int32_t status;
    };
    const std::vector<Case> table = {
        {"127.0.0.1", 64, 0},
        {"198.19.252.2", 64, 0},                               // the router answers
        {"198.19.250.7", 64, IcmpStatus::DestHostUnreachable}, // no route on the source
        {"198.19.253.7", 64, IcmpStatus::DestHostUnreachable}, // the router has none
        {"198.19.254.7", 64, IcmpStatus::DestNetUnreachable},  // no such network there
        {"198.19.253.200", 1, IcmpStatus::TtlExpiredTransit},  // may not be forwarded
        {"198.19.253.200", 64, IcmpStatus::RequestTimedOut},   // nobody there
        {"::1", 64, 0},
        {Net::v6("1::2"), 64, 0},
        {Net::v6("9::7"), 64, IcmpStatus::DestHostUnreachable},
        {Net::v6("4::7"), 64, IcmpStatus::DestNetUnreachable},
        {Net::v6("2:8000::200"), 1, IcmpStatus::TtlExpiredTransit},
        {Net::v6("2:8000::200"), 64, IcmpStatus::RequestTimedOut},
    };
    std::vector<EchoRequest> requests;
    for (const Case& item : table)
        requests.push_back({item.target, 20, 700, item.ttl});
    for (const bool pingSockets : {true, false}) {
        ASSERT_TRUE(net.allowPingSockets(pingSockets));
        net.runInside([&] {
            test::prepareEventLoop();
            SocketEchoPoller poller;
            Outcomes got;
            got.submitAll(poller, requests);
            ASSERT_TRUE(got.waitAll());
            for (std::size_t i = 0; i < table.size(); ++i) {
                SCOPED_TRACE(table[i].target + " ttl " + std::to_string(table[i].ttl) +
                             (pingSockets ? " ping socket" : " raw socket"));
                EXPECT_EQ(got.outcomes[i].answered, table[i].status == 0);
                EXPECT_EQ(got.outcomes[i].errorText,
                          table[i].status == 0 ? "" : IcmpStatus::text(table[i].status));
            }
        });
    }
}

// What a child process, set up by prepare, was told of one request.
std::string outcomeInAChild(const std::function<bool()>& prepare) {
    return test::textFromChild([&prepare]() -> std::string {
        if (!prepare())
            return "setup failed";
        test::prepareEventLoop();
        SocketEchoPoller poller;
        Outcomes got;
        got.submitAll(poller, {request("127.0.0.1")});
        return !got.waitAll()                        ? "hung"
               : got.outcomes[0].answered            ? "answered"
               : !got.outcomes[0].setupError.empty() ? "refusal: " + got.outcomes[0].setupError
               : !got.outcomes[0].shortage.empty()   ? "shortage: " + got.outcomes[0].shortage
                                                     : "failed: " + got.outcomes[0].errorText;
    });
}

// Runs body in a child process that sees hostsText as /etc/hosts (a bind
// mount in a mount namespace of its own) and returns what body said, or
// "setup failed". Root only.
std::string withHostsFile(const std::string& hostsText, const std::function<std::string()>& body) {
    char path[] = "/tmp/tally-hosts-XXXXXX";
    const int file = ::mkstemp(path);
    if (file < 0)
        return "setup failed";
    const bool written =
        ::write(file, hostsText.data(), hostsText.size()) == static_cast<ssize_t>(hostsText.size());
    ::close(file);
    std::string said = "setup failed";
    if (written)
        said = test::textFromChild([&]() -> std::string {
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(path, "/etc/hosts", nullptr, MS_BIND, nullptr) != 0)
                return "setup failed";
            return body();
        });
    ::unlink(path);
    return said;
}

// A name with only an IPv6 address is pinged over ICMPv6; one with both
// kinds, whichever the hosts file lists first, over IPv4.
TEST_F(SocketEchoPollerTest, NamesFromAHostsFilePickTheirFamily) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a hosts file of the test's own";
    SKIP_WITHOUT_PINGING();
    const std::string hosts = "::1 tally-six-only.test\n"
                              "::1 tally-both.test\n"
                              "127.0.0.2 tally-both.test\n";
    const std::string said = withHostsFile(hosts, [] {
        test::prepareEventLoop();
        SocketEchoPoller poller;
        Outcomes got;
        got.submitAll(poller, {request("tally-six-only.test"), request("tally-both.test")});
        if (!got.waitAll())
            return std::string("hung");
        std::string outcome;
        for (const EchoOutcome& one : got.outcomes)
            outcome +=
                (one.answered ? "answered by " + one.reply.addressText : one.errorText) + ";";
        return outcome;
    });
    if (said == "setup failed")
        GTEST_SKIP() << "cannot mount a hosts file here";
    EXPECT_EQ(said, "answered by ::1;answered by 127.0.0.2;");
}

// A user without ping rights, in a fresh network namespace where no group
// may open ping sockets: the request is refused with the advice.
TEST_F(SocketEchoPollerTest, WithoutPingRightsTheRequestSaysHowToAllowIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a process without ping rights";
    const std::string said = outcomeInAChild([] {
        return ::unshare(CLONE_NEWNET) == 0 && ::setgroups(0, nullptr) == 0 &&
               ::setgid(65534) == 0 && ::setuid(65534) == 0;
    });
    if (said == "setup failed")
        GTEST_SKIP() << "cannot drop privileges here";
    EXPECT_EQ(said.rfind("refusal: Unable to get ping handle", 0), 0u) << said;
    EXPECT_NE(said.find("net.ipv4.ping_group_range"), std::string::npos) << said;
}

// Every descriptor taken: a shortage that passes (not attempted), not a
// refusal.
TEST_F(SocketEchoPollerTest, WithNoDescriptorLeftTheRequestIsNotAttempted) {
    SKIP_WITHOUT_PINGING();
    const std::string said = outcomeInAChild([] {
        const rlimit few{64, 64};
        ::setrlimit(RLIMIT_NOFILE, &few);
        while (::dup(STDERR_FILENO) >= 0) {
        }
        return true;
    });
    EXPECT_EQ(said.rfind("shortage: ", 0), 0u) << said;
}

// A name server that never answers, in a child with namespaces of its own,
// and cycles as the checker runs them: 990 names between 10 loopback
// addresses, in batches of 12 sharing a time-out. A name fails at its own
// time-out, so every batch ends within it; each loopback address is
// answered in every cycle; the look-ups take a few threads, however many
// names wait. Says "cycle MS answered N threads T" per cycle, or "skip: why".
std::string cyclesWithSilentNameServer() {
    const test::TemporaryFolder folder;
    if (const std::string why = test::enterSilentNameServerNamespace(folder); !why.empty())
        return "skip: " + why;
    test::prepareEventLoop();
    // Of its own: the shared one's state came through the fork without
    // its threads.
    SocketEchoPoller poller(std::make_shared<NameLookups>());
    std::vector<std::string> hosts;
    for (int device = 0; device < 1000; ++device)
        hosts.push_back(device % 100 == 0 ? "127.0.0.1"
                                          : "device" + std::to_string(device) + ".never.test");
    std::string said;
    for (int cycle = 0; cycle < 2; ++cycle) {
        const auto start = std::chrono::steady_clock::now();
        int answered = 0;
        int mostThreads = 0;
        std::string reasons;
        for (std::size_t first = 0; first < hosts.size(); first += 12) {
            std::vector<EchoRequest> batch;
            for (std::size_t i = first; i < std::min(first + 12, hosts.size()); ++i)
                batch.push_back(request(hosts[i], 20, kBatchTimeOutMs));
            Outcomes got;
            got.submitAll(poller, batch);
            if (!got.waitAll())
                return "hung";
            for (const EchoOutcome& outcome : got.outcomes) {
                answered += outcome.answered ? 1 : 0;
                if (!outcome.answered && reasons.find(outcome.reason) == std::string::npos)
                    reasons += outcome.reason + ";";
            }
            mostThreads = std::max(mostThreads, threadsOfThisProcess());
        }
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        said += "cycle " + std::to_string(took.count()) + " answered " + std::to_string(answered) +
                " threads " + std::to_string(mostThreads) + " " + reasons + "\n";
    }
    return said;
}

TEST(SocketEchoPollerLookupTest, ANameServerThatNeverAnswersNeitherStallsACycleNorAddsThreads) {
    SKIP_WITHOUT_PINGING();
    const std::string said = test::textFromChild(cyclesWithSilentNameServer);
    if (said.starts_with("skip: "))
        GTEST_SKIP() << said.substr(6);
    std::cout << "[ figures  ] " << said;
    std::istringstream cycles(said);
    int seen = 0;
    for (std::string line; std::getline(cycles, line); ++seen) {
        SCOPED_TRACE(line);
        long tookMs = 0;
        int answered = 0;
        int threads = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "cycle %ld answered %d threads %d", &tookMs, &answered,
                              &threads),
                  3);
        const std::string reasons = line.substr(line.find(' ', line.find("threads ") + 8) + 1);
        EXPECT_EQ(answered, 10);
#ifndef __SANITIZE_THREAD__ // a figure only, where every step runs many times slower
        EXPECT_LE(tookMs, 84 * kBatchTimeOutMs * 105 / 100); // every batch has a name
#endif
        EXPECT_LT(threads, 20);
        EXPECT_EQ(reasons, "name look-up timed out;");
    }
    EXPECT_EQ(seen, 2) << said;
}

TEST(IcmpStatusTest, Texts) {
    const std::vector<std::pair<std::int32_t, std::string>> table = {
        {0, "No error"},
        {11002, "Destination network unreachable"},
        {11003, "Destination host unreachable"},
        {11010, "Request timed out"},
        {11013, "TTL expired in transit"},
        {11018, "Bad Destination"},
        {11050, "General failure"},
        {11255, "Pending"},
        {5, "ICMP error #5"},
        {11022, "ICMP error #11022"},
    };
    for (const auto& [code, text] : table)
        EXPECT_EQ(IcmpStatus::text(code), text) << code;
}

} // namespace
} // namespace tally
