#include "platform/linux/IcmpSocketEcho.h"

#include "fakes/Ipv6Host.h"
#include "fakes/RoutedNamespaces.h"
#include "fakes/SilentHost.h"
#include "fakes/TextFromChild.h"
#include "platform/IcmpStatus.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tally {
namespace {

// An echo object, or a skip when this machine lets this user send no pings.
std::unique_ptr<IcmpSocketEcho> echoOrSkip(std::string& skipReason) {
    try {
        return std::make_unique<IcmpSocketEcho>();
    } catch (const EchoSetupError& failure) {
        skipReason = failure.what();
        return nullptr;
    }
}

#define MAKE_ECHO_OR_SKIP(echo)                                                                    \
    std::string skipReason;                                                                        \
    auto echo = echoOrSkip(skipReason);                                                            \
    if (!(echo))                                                                                   \
    GTEST_SKIP() << "needs root or net.ipv4.ping_group_range: " << skipReason

std::uint32_t addressOf(const char* dotted) {
    return ::inet_addr(dotted);
}

TEST(IcmpSocketEchoTest, LoopbackAnswers) {
    MAKE_ECHO_OR_SKIP(echo);
    echo->setDataSize(20);
    echo->setTimeOut(2000);
    echo->setHost("127.0.0.1");
    EXPECT_EQ(echo->sendEcho(), 1);
    EXPECT_EQ(echo->lastStatus(), 0);
    EXPECT_EQ(echo->statusText(), "No error");
    EXPECT_EQ(echo->lastReply().address, addressOf("127.0.0.1"));
    EXPECT_EQ(echo->lastReply().addressText, "127.0.0.1");
    EXPECT_EQ(echo->lastReply().status, 0u);
    EXPECT_EQ(echo->lastReply().dataSize, 20);
    EXPECT_LT(echo->lastReply().roundTripTime, 2000u);
    EXPECT_EQ(echo->addressText(), "127.0.0.1");
    EXPECT_EQ(echo->resolvedName(), "127.0.0.1"); // a dotted address needs no lookup
}

TEST(IcmpSocketEchoTest, Ipv6LoopbackAnswersAndTheSameObjectTurnsBackToIpv4) {
    MAKE_ECHO_OR_SKIP(echo);
    echo->setDataSize(20);
    echo->setTimeOut(2000);
    echo->setHost("::1");
    EXPECT_EQ(echo->sendEcho(), 1);
    EXPECT_EQ(echo->statusText(), "No error");
    EXPECT_EQ(echo->family(), AF_INET6);
    EXPECT_EQ(echo->lastReply().addressText, "::1");
    EXPECT_EQ(echo->lastReply().address, 0u);
    EXPECT_EQ(echo->lastReply().dataSize, 20);
    EXPECT_LT(echo->lastReply().roundTripTime, 2000u);
    EXPECT_EQ(echo->addressText(), "::1");
    EXPECT_EQ(echo->resolvedName(), "::1");
    echo->setHost("127.0.0.1");
    EXPECT_EQ(echo->sendEcho(), 1);
    EXPECT_EQ(echo->family(), AF_INET);
    EXPECT_EQ(echo->lastReply().addressText, "127.0.0.1");
}

TEST(IcmpSocketEchoTest, Ipv4MappedIpv6AddressesArePingedOnIpv4) {
    MAKE_ECHO_OR_SKIP(echo);
    echo->setHost("::ffff:127.0.0.3");
    EXPECT_EQ(echo->sendEcho(), 1);
    EXPECT_EQ(echo->family(), AF_INET);
    EXPECT_EQ(echo->addressText(), "127.0.0.3");
    EXPECT_EQ(echo->lastReply().addressText, "127.0.0.3");
}

TEST(IcmpSocketEchoTest, NamesResolveOnceAndAgainOnlyForAnotherText) {
    MAKE_ECHO_OR_SKIP(echo);
    echo->setHost("localhost");
    EXPECT_EQ(echo->sendEcho(), 1);
    EXPECT_TRUE(echo->resolved());
    EXPECT_EQ(echo->addressText(), "127.0.0.1");
    echo->setHost("localhost");
    EXPECT_TRUE(echo->resolved()); // cached
    echo->setHost("LOCALHOST");
    EXPECT_FALSE(echo->resolved()); // another text, even by letter case only
}

TEST(IcmpSocketEchoTest, UnresolvableNameIsABadDestination) {
    MAKE_ECHO_OR_SKIP(echo);
    echo->setHost("no-such-host.invalid");
    EXPECT_EQ(echo->sendEcho(), 0);
    EXPECT_EQ(echo->lastStatus(), 11018);
    EXPECT_EQ(echo->statusText(), "Bad Destination");
    EXPECT_FALSE(echo->resolved());
}

TEST(IcmpSocketEchoTest, RequestDataIsTheSentencePaddedWithSpaces) {
    MAKE_ECHO_OR_SKIP(echo);
    const std::string sentence = IcmpSocketEcho::kSentence;
    ASSERT_EQ(sentence.size(), 45u);
    echo->setDataSize(20);
    EXPECT_EQ(echo->requestData(), sentence.substr(0, 20));
    echo->setDataSize(60);
    EXPECT_EQ(echo->requestData(), sentence + std::string(15, ' '));
    echo->setDataSize(60);
    echo->setHost("127.0.0.1");
    EXPECT_EQ(echo->sendEcho(), 1);
    EXPECT_EQ(echo->lastReply().dataSize, 60);
}

TEST(IcmpSocketEchoTest, Ipv6HostsWithAnUnusableTextAreBadDestinations) {
    MAKE_ECHO_OR_SKIP(echo);
    for (const char* host : {"fd00::1::2", "fd00:7a11::g", "[::1]", ":::"}) {
        echo->setHost(host);
        EXPECT_EQ(echo->sendEcho(), 0) << host;
        EXPECT_EQ(echo->statusText(), "Bad Destination") << host;
    }
}

TEST(IcmpSocketEchoTest, OutOfRangeSizeIsABadRequest) {
    MAKE_ECHO_OR_SKIP(echo);
    echo->setHost("127.0.0.1");
    echo->setDataSize(-1);
    EXPECT_EQ(echo->sendEcho(), 0);
    EXPECT_EQ(echo->lastStatus(), 11011);
}

TEST(IcmpSocketEchoTest, DontFragmentIsHonoured) {
    MAKE_ECHO_OR_SKIP(echo);
    // Loopback's MTU is 65536: 65500 data bytes pass without fragmenting.
    echo->setHost("127.0.0.1");
    echo->setDataSize(65500);
    echo->setIpFlags(0x02);
    EXPECT_EQ(echo->sendEcho(), 1);
    EXPECT_EQ(echo->lastReply().dataSize, 65500);
}

// Loopback's MTU is 65536, of which IPv6 and ICMPv6 headers take 48 bytes:
// larger requests fail with the flag and are fragmented without it.
TEST(IcmpSocketEchoTest, DontFragmentIsHonouredOnIpv6) {
    MAKE_ECHO_OR_SKIP(echo);
    struct Case {
        std::int32_t size;
        std::uint32_t flags;
        int replies;
        std::int32_t status;
    };
    const Case cases[] = {
        {65488, 0x02, 1, 0},
        {65489, 0x02, 0, IcmpStatus::PacketTooBig},
        {65500, 0, 1, 0},
    };
    echo->setHost("::1");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " flags " + std::to_string(c.flags));
        echo->setDataSize(c.size);
        echo->setIpFlags(c.flags);
        EXPECT_EQ(echo->sendEcho(), c.replies);
        EXPECT_EQ(echo->lastStatus(), c.status);
        EXPECT_EQ(echo->lastReply().dataSize, c.replies == 0 ? 0 : c.size);
    }
}

TEST(IcmpSocketEchoTest, ConcurrentPingsEachCountOnlyTheirOwnReply) {
    std::string skipReason;
    if (!echoOrSkip(skipReason))
        GTEST_SKIP() << "needs root or net.ipv4.ping_group_range: " << skipReason;
    // Every loopback address answers; on a raw socket every reply reaches
    // every echo object, so each must pick its own out of the crowd.
    constexpr int kPings = 24;
    std::vector<std::uint32_t> repliedFrom(kPings);
    std::vector<int> counts(kPings);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPings; ++i) {
        threads.emplace_back([&, i] {
            IcmpSocketEcho echo;
            echo.setTimeOut(2000);
            echo.setHost("127.0.0." + std::to_string(i + 1));
            counts[static_cast<std::size_t>(i)] = echo.sendEcho();
            repliedFrom[static_cast<std::size_t>(i)] = echo.lastReply().address;
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < kPings; ++i) {
        const std::string expected = "127.0.0." + std::to_string(i + 1);
        EXPECT_EQ(counts[static_cast<std::size_t>(i)], 1) << expected;
        EXPECT_EQ(repliedFrom[static_cast<std::size_t>(i)], addressOf(expected.c_str()))
            << expected;
    }
}

// The echo to a silent host times out while another echo object keeps
// getting replies from answering, the whole time it waits.
void expectTimeOutAmidReplies(IcmpEcho& echo, const std::string& silent,
                              const std::string& answering) {
    std::atomic<bool> done{false};
    std::thread noise([&] {
        while (!done) {
            IcmpSocketEcho other;
            other.setTimeOut(200);
            other.setHost(answering);
            other.sendEcho();
        }
    });
    echo.setTimeOut(700);
    echo.setHost(silent);
    const int count = echo.sendEcho();
    done = true;
    noise.join();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(echo.lastStatus(), 11010);
    EXPECT_EQ(echo.statusText(), "Request timed out");
}

TEST(IcmpSocketEchoTest, SilentHostTimesOutWhateverElseIsAnswered) {
    test::SilentHost silent;
    if (!silent.ready())
        GTEST_SKIP() << test::SilentHost::skipReason();
    MAKE_ECHO_OR_SKIP(echo);
    // Replies to other pings (loopback, all the time the silent one waits)
    // are strays for this echo object and must not count.
    expectTimeOutAmidReplies(*echo, silent.address(), "127.0.0.1");
}

// Many echo objects waiting on replies from the same IPv6 address at once:
// on raw sockets each sees every reply and must take only its own.
TEST(IcmpSocketEchoTest, ConcurrentIpv6PingsEachCountOnlyTheirOwnReply) {
    std::string skipReason;
    if (!echoOrSkip(skipReason))
        GTEST_SKIP() << "needs root or net.ipv4.ping_group_range: " << skipReason;
    constexpr int kPings = 16;
    std::vector<int> counts(kPings);
    std::vector<std::uint16_t> sizes(kPings);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPings; ++i) {
        threads.emplace_back([&, i] {
            IcmpSocketEcho echo;
            echo.setTimeOut(2000);
            echo.setDataSize(i);
            echo.setHost("::1");
            counts[static_cast<std::size_t>(i)] = echo.sendEcho();
            sizes[static_cast<std::size_t>(i)] = echo.lastReply().dataSize;
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < kPings; ++i) {
        EXPECT_EQ(counts[static_cast<std::size_t>(i)], 1) << i;
        EXPECT_EQ(sizes[static_cast<std::size_t>(i)], i) << "another object's reply taken";
    }
}

// A raw socket's queue takes in nobody else's requests and replies: while an
// object waits, they could fill it and crowd out its own reply.
TEST(IcmpSocketEchoTest, RawSocketsQueueNoOtherObjectsEchoes) {
    for (const char* host : {"127.0.0.1", "::1"}) {
        SCOPED_TRACE(host);
        MAKE_ECHO_OR_SKIP(quiet);
        if (!quiet->usesRawSocket())
            GTEST_SKIP() << "ping sockets here; the kernel sorts their replies itself";
        quiet->setHost(host); // one echo opens the socket of the host's family
        ASSERT_EQ(quiet->sendEcho(), 1);
        for (int i = 0; i < 3; ++i) {
            IcmpSocketEcho other;
            other.setHost(host);
            other.setDataSize(1000);
            ASSERT_EQ(other.sendEcho(), 1);
        }
        EXPECT_FALSE(quiet->hasPacketWaiting());
    }
}

TEST(IcmpSocketEchoTest, Ipv6HostsInANamespaceAnswerOrStaySilent) {
    test::Ipv6Host answering(test::Ipv6Host::Echo::Answers);
    test::Ipv6Host silent(test::Ipv6Host::Echo::Silent);
    if (!answering.ready() || !silent.ready())
        GTEST_SKIP() << test::Ipv6Host::skipReason();
    MAKE_ECHO_OR_SKIP(echo);
    echo->setTimeOut(2000);
    echo->setHost(answering.address());
    EXPECT_EQ(echo->sendEcho(), 1);
    EXPECT_EQ(echo->lastReply().addressText, answering.address());
    // Replies from ::1 all the while must not count for the silent host.
    expectTimeOutAmidReplies(*echo, silent.address(), "::1");
}

TEST(IcmpSocketEchoTest, StatusTexts) {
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

namespace tally {
namespace {

using test::RoutedNamespaces;

struct ErrorCase {
    const char* target;
    std::uint32_t ttl;
    std::int32_t status;
};

// Each outcome on both kinds of socket: errors come back through a ping
// socket's error queue, or as ICMP packets that a raw socket must match to
// its own request.
TEST(IcmpSocketEchoTest, ErrorReportsOnBothKindsOfSocket) {
    RoutedNamespaces net;
    if (!net.ready())
        GTEST_SKIP() << "needs root to create network namespaces";
    const std::vector<ErrorCase> cases = {
        {"127.0.0.1", 64, 0},          {"198.19.250.7", 64, 11003}, // no route on the source itself
        {"198.19.253.7", 64, 11003},                                // the router has none
        {"198.19.254.7", 64, 11002},  // the router knows no such network
        {"198.19.253.200", 1, 11013}, // the router may not forward it
        {"198.19.253.200", 64, 11010},
    };
    for (const bool pingSockets : {true, false}) {
        ASSERT_TRUE(net.allowPingSockets(pingSockets));
        net.runInside([&] {
            for (const ErrorCase& c : cases) {
                SCOPED_TRACE(std::string(c.target) + " ttl " + std::to_string(c.ttl) +
                             (pingSockets ? " ping socket" : " raw socket"));
                IcmpSocketEcho echo;
                EXPECT_EQ(echo.usesRawSocket(), !pingSockets);
                echo.setHost(c.target);
                echo.setTtl(c.ttl);
                echo.setTimeOut(500);
                EXPECT_EQ(echo.sendEcho(), c.status == 0 ? 1 : 0);
                EXPECT_EQ(echo.lastStatus(), c.status);
            }
        });
    }
}

// Each IPv6 outcome beside its IPv4 counterpart, on both kinds of socket: the
// same status, so the same text. (A router's unreachable route is left out:
// Linux reports it as "no route" on IPv6 but "host unreachable" on IPv4.)
TEST(IcmpSocketEchoTest, Ipv6OutcomesReadAsTheirIpv4CounterpartsOnBothKindsOfSocket) {
    RoutedNamespaces net;
    if (!net.ready())
        GTEST_SKIP() << "needs root to create network namespaces";
    struct Case {
        std::string target6;
        const char* target4;
        std::uint32_t ttl;
        std::int32_t status;
    };
    const std::vector<Case> cases = {
        {"::1", "127.0.0.1", 64, 0},
        {RoutedNamespaces::v6("1::2"), "198.19.252.2", 64, 0},     // the router answers
        {RoutedNamespaces::v6("9::7"), "198.19.250.7", 64, 11003}, // no route on the source
        {RoutedNamespaces::v6("4::7"), "198.19.254.7", 64, 11002}, // none on the router
        {RoutedNamespaces::v6("2:8000::200"), "198.19.253.200", 1, 11013},
        {RoutedNamespaces::v6("2:8000::200"), "198.19.253.200", 64, 11010},
    };
    for (const bool pingSockets : {true, false}) {
        ASSERT_TRUE(net.allowPingSockets(pingSockets));
        net.runInside([&] {
            for (const Case& c : cases) {
                SCOPED_TRACE(c.target6 + " ttl " + std::to_string(c.ttl) +
                             (pingSockets ? " ping socket" : " raw socket"));
                std::string texts[2];
                for (const std::string& target : {c.target6, std::string(c.target4)}) {
                    IcmpSocketEcho echo;
                    echo.setHost(target);
                    echo.setTtl(c.ttl);
                    echo.setTimeOut(500);
                    EXPECT_EQ(echo.sendEcho(), c.status == 0 ? 1 : 0) << target;
                    EXPECT_EQ(echo.lastStatus(), c.status) << target;
                    EXPECT_EQ(echo.usesRawSocket(), !pingSockets) << target;
                    texts[target == c.target6 ? 0 : 1] = echo.statusText();
                }
                EXPECT_EQ(texts[0], texts[1]);
            }
        });
    }
}

} // namespace
} // namespace tally

namespace tally {
namespace {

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
    int channel[2];
    if (!written || ::pipe(channel) != 0) {
        ::unlink(path);
        return "setup failed";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        std::string said = "setup failed";
        if (::unshare(CLONE_NEWNS) == 0 &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            ::mount(path, "/etc/hosts", nullptr, MS_BIND, nullptr) == 0)
            said = body();
        const ssize_t sent = ::write(channel[1], said.data(), said.size());
        ::_exit(sent < 0 ? 1 : 0);
    }
    ::close(channel[1]);
    std::string said = child < 0 ? "setup failed" : "";
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    ::unlink(path);
    return said;
}

// A name with only an IPv6 address is pinged over ICMPv6; one with both
// kinds, whichever the hosts file lists first, over IPv4.
TEST(IcmpSocketEchoTest, NamesFromAHostsFilePickTheirFamily) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a hosts file of the test's own";
    const std::string hosts = "::1 tally-six-only.test\n"
                              "::1 tally-both.test\n"
                              "127.0.0.2 tally-both.test\n";
    const std::string said = withHostsFile(hosts, [] {
        std::string outcome;
        for (const char* name : {"tally-six-only.test", "tally-both.test"}) {
            IcmpSocketEcho echo;
            echo.setTimeOut(2000);
            echo.setHost(name);
            const int count = echo.sendEcho();
            outcome += std::string(name) + " " + std::to_string(count) + " " + echo.addressText() +
                       " " + echo.lastReply().addressText + " " + echo.resolvedName() + ";";
        }
        return outcome;
    });
    if (said == "setup failed")
        GTEST_SKIP() << "cannot mount a hosts file here";
    EXPECT_EQ(said, "tally-six-only.test 1 ::1 ::1 tally-six-only.test;"
                    "tally-both.test 1 127.0.0.2 127.0.0.2 tally-both.test;");
}

} // namespace
} // namespace tally

namespace tally {
namespace {

// Construction as a user without ping rights, in a child process that
// leaves root behind inside a fresh network namespace (where no group may
// open ping sockets). The child reports what IcmpSocketEcho said through a pipe.
TEST(IcmpSocketEchoTest, WithoutPingRightsConstructionSaysHowToAllowIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a process without ping rights";
    const std::string said = test::textFromChild([] {
        std::string told = "constructed";
        if (::unshare(CLONE_NEWNET) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 ||
            ::setuid(65534) != 0) {
            told = "setup failed";
        } else {
            try {
                IcmpSocketEcho echo;
            } catch (const EchoSetupError& failure) {
                told = failure.what();
            }
        }
        return told;
    });
    if (said == "setup failed")
        GTEST_SKIP() << "cannot drop privileges here";
    EXPECT_EQ(said.rfind("Unable to get ping handle", 0), 0u) << said;
    EXPECT_NE(said.find("net.ipv4.ping_group_range"), std::string::npos) << said;
    EXPECT_NE(said.find("sysctl -w net.ipv4.ping_group_range=\"0 2147483647\""), std::string::npos)
        << said;
    // A capability on a program that loads plugins is no advice to give.
    EXPECT_EQ(said.find("setcap"), std::string::npos) << said;
}

// Construction in a process with every descriptor taken, in a child so the
// test runner keeps its own: a shortage that passes, not a refusal.
TEST(IcmpSocketEchoTest, WithNoDescriptorLeftConstructionReportsAShortage) {
    std::string skipReason;
    if (!echoOrSkip(skipReason))
        GTEST_SKIP() << "needs root or net.ipv4.ping_group_range: " << skipReason;
    const std::string said = test::textFromChild([] {
        std::string told = "constructed";
        const rlimit few{64, 64};
        ::setrlimit(RLIMIT_NOFILE, &few);
        while (::dup(STDERR_FILENO) >= 0) {
        }
        try {
            IcmpSocketEcho echo;
        } catch (const EchoSetupError& failure) {
            told = (failure.shortOfResources() ? "shortage: " : "refusal: ") +
                   std::string(failure.what());
        }
        return told;
    });
    EXPECT_EQ(said, "shortage: Unable to get ping handle (Too many open files)");
}

} // namespace
} // namespace tally
