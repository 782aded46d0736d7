#include "platform/linux/QtServicePoller.h"

#include "fakes/CoreApplication.h"
#include "fakes/FakeEnvironment.h"
#include "fakes/HostileHttpServers.h"
#include "fakes/LocalHttpServer.h"
#include "fakes/PollUntil.h"
#include "fakes/SelfSignedHttpsServer.h"
#include "fakes/SilentNameServer.h"
#include "fakes/TemporaryFolder.h"
#include "fakes/TextFromChild.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include <QThread>

namespace tally {
namespace {

using namespace std::chrono_literals;
using test::LocalHttpServer;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kTimeOutMs = 2000;

// A port on 127.0.0.1 that nothing listens on: bound, never listened on,
// and held for the test, so no one else takes it meanwhile.
class ClosedPort {
public:
    ClosedPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length);
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~ClosedPort() { ::close(socket_); }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    std::uint16_t port() const { return port_; }

private:
    int socket_;
    std::uint16_t port_ = 0;
};

// The outcomes handed back so far, in the order they came, with a bounded
// wait for more.
class Outcomes {
public:
    ServicePoller::Done collector() {
        return [this](ProbeOutcome outcome) {
            const std::lock_guard lock(mutex_);
            got_.push_back(std::move(outcome));
            arrived_.notify_all();
        };
    }
    bool waitFor(std::size_t count, std::chrono::milliseconds limit = 20s) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, limit, [&] { return got_.size() >= count; });
    }
    std::vector<ProbeOutcome> got() const {
        const std::lock_guard lock(mutex_);
        return got_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<ProbeOutcome> got_;
};

ServiceRequest tcp(const std::string& host, std::uint16_t port, std::uint32_t timeOutMs) {
    ServiceRequest request;
    request.kind = ServiceRequest::Kind::Tcp;
    request.host = host;
    request.port = port;
    request.timeOutMs = timeOutMs;
    return request;
}

ServiceRequest http(const std::string& url, std::uint32_t timeOutMs) {
    ServiceRequest request;
    request.kind = ServiceRequest::Kind::Http;
    request.url = url;
    request.timeOutMs = timeOutMs;
    return request;
}

// One check, waited for. The outcomes outlive a check that never ends.
ProbeOutcome check(ServicePoller& poller, ServiceRequest request) {
    auto outcomes = std::make_shared<Outcomes>();
    poller.submit(std::move(request),
                  [outcomes](ProbeOutcome outcome) { outcomes->collector()(std::move(outcome)); });
    if (outcomes->waitFor(1))
        return outcomes->got().front();
    ProbeOutcome none;
    none.detail = "no outcome";
    return none;
}

class QtServicePollerTest : public ::testing::Test {
protected:
    QtServicePollerTest() {
        test::ensureCoreApplication();
        // The services are on this machine; a proxy of the environment
        // would answer for them.
        for (const char* name :
             {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            ::unsetenv(name);
    }

    std::uint16_t openPort() const {
        return static_cast<std::uint16_t>(std::stoi(server.address().substr(17)));
    }

    // "/hopN" redirects to "/hop(N-1)"; "/hop0" is the page; "/missing" is 404;
    // "/quiet" never answers; "/elsewhere" redirects to ftp.
    LocalHttpServer server{[](const std::string& target) {
        if (target == "/missing")
            return LocalHttpServer::Answer::page(404, "gone");
        if (target == "/quiet")
            return LocalHttpServer::Answer::silence();
        if (target == "/elsewhere")
            return LocalHttpServer::Answer::redirect("ftp://127.0.0.1/");
        if (target.starts_with("/hop") && target != "/hop0")
            return LocalHttpServer::Answer::redirect(
                "/hop" + std::to_string(std::stoi(target.substr(4)) - 1));
        return LocalHttpServer::Answer::page(200, std::string(100000, 'x'));
    }};
    ClosedPort closed;
    QtServicePoller poller;
};

TEST_F(QtServicePollerTest, TcpPorts) {
    struct Case {
        const char* what;
        const char* host;
        std::uint16_t port;
        bool up;
        const char* detail; // the start of it
        const char* peer;
    };
    const Case cases[] = {
        {"open port", "127.0.0.1", openPort(), true, "Connected to 127.0.0.1 port ", "127.0.0.1"},
        {"closed port", "127.0.0.1", closed.port(), false, "Connection refused", ""},
        {"closed IPv6 port", "::1", closed.port(), false, "Connection refused", ""},
        {"by name", "localhost", openPort(), true, "Connected to ", ""},
        {"no such host", "no-such-host.invalid", 80, false,
         "Unable to resolve no-such-host.invalid", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProbeOutcome outcome = check(poller, tcp(c.host, c.port, kTimeOutMs));
        EXPECT_EQ(outcome.up, c.up);
        EXPECT_EQ(outcome.detail.rfind(c.detail, 0), 0u) << outcome.detail;
        if (*c.peer != '\0' || !c.up) {
            EXPECT_EQ(outcome.peer, c.peer);
        }
        EXPECT_TRUE(outcome.shortage.empty()) << outcome.shortage;
    }
    EXPECT_EQ(check(poller, tcp("127.0.0.1", openPort(), kTimeOutMs)).detail,
              "Connected to 127.0.0.1 port " + std::to_string(openPort()));
}

TEST_F(QtServicePollerTest, HttpAnswers) {
    struct Case {
        const char* path;
        bool up;
        const char* detailPart;
    };
    const Case cases[] = {
        {"/", true, "HTTP status 200"},
        {"/missing", false, "HTTP status 404"},
        {"/hop5", true, "HTTP status 200"},               // five redirects are followed
        {"/hop6", false, "redirects"},                    // a sixth is not
        {"/elsewhere", false, "Redirect to ftp refused"}, // nor one off http and https
    };
    for (const Case& c : cases) {
        const ProbeOutcome outcome = check(poller, http(server.address() + c.path, kTimeOutMs));
        EXPECT_EQ(outcome.up, c.up) << c.path;
        EXPECT_NE(outcome.detail.find(c.detailPart), std::string::npos)
            << c.path << ": " << outcome.detail;
        EXPECT_EQ(outcome.peer, "127.0.0.1") << c.path;
        // Any status is an answer, with the time it took.
        EXPECT_EQ(outcome.roundTripMicroseconds != 0, outcome.detail.starts_with("HTTP status"))
            << c.path;
    }
    EXPECT_FALSE(
        check(poller, http("http://127.0.0.1:" + std::to_string(closed.port()) + "/", kTimeOutMs))
            .up);
}

TEST_F(QtServicePollerTest, AServerThatNeverAnswersCostsOneTimeOut) {
    const auto start = Clock::now();
    const ProbeOutcome outcome = check(poller, http(server.address() + "/quiet", 300));
    const auto took = Clock::now() - start;
    EXPECT_FALSE(outcome.up);
    EXPECT_NE(outcome.detail.find("imed out"), std::string::npos) << outcome.detail;
    EXPECT_LT(took, 5s); // a bound on a hang, not a timing claim
}

// The checks run side by side: every one of them has reached the server
// before the first of them times out.
TEST_F(QtServicePollerTest, ManyChecksAtOnceShareOneTimeOut) {
    constexpr std::size_t kChecks = 16;
    std::mutex mutex;
    std::vector<std::size_t> seenAtEnd;
    Outcomes outcomes;
    const auto start = Clock::now();
    for (std::size_t i = 0; i < kChecks; ++i)
        poller.submit(http(server.address() + "/quiet", 3000),
                      [&, done = outcomes.collector()](ProbeOutcome outcome) {
                          {
                              const std::lock_guard lock(mutex);
                              seenAtEnd.push_back(server.requestLines().size());
                          }
                          done(std::move(outcome));
                      });
    ASSERT_TRUE(outcomes.waitFor(kChecks, 30s));
    EXPECT_LT(Clock::now() - start, 15s); // one after another would take 48 s
    for (const ProbeOutcome& outcome : outcomes.got())
        EXPECT_NE(outcome.detail.find("imed out"), std::string::npos) << outcome.detail;
    const std::lock_guard lock(mutex);
    EXPECT_EQ(seenAtEnd, std::vector<std::size_t>(kChecks, kChecks));
}

TEST_F(QtServicePollerTest, CertificatesAreVerified) {
    const test::SelfSignedHttpsServer https;
    ASSERT_TRUE(https.ready()) << "openssl could not start a test server";
    const ProbeOutcome untrusted = check(poller, http(https.address() + "/", 5000));
    EXPECT_FALSE(untrusted.up);
    EXPECT_NE(untrusted.detail.find("certificate"), std::string::npos) << untrusted.detail;

    // The same server with its certificate trusted is up: verification is
    // what failed above, not the server.
    QtServicePoller trusting(std::make_shared<ProcessEnvironment>(), https.certificate());
    const ProbeOutcome trusted = check(trusting, http(https.address() + "/", 5000));
    EXPECT_TRUE(trusted.up) << trusted.detail;
}

// The answers of misbehaving servers, and those of one that behaves.
std::map<std::string, test::HostileHttpServers::Behaviour> misbehaviours() {
    using test::HostileHttpServers;
    const auto endless = [](const std::string& head, const std::string& repeated) {
        return [head, repeated](int connection) {
            if (!HostileHttpServers::send(connection, head))
                return;
            std::string block;
            while (block.size() < 64 * 1024)
                block += repeated;
            while (HostileHttpServers::send(connection, block)) {
            }
        };
    };
    // 200 MB of zeros, packed: never unpacked, never even read.
    std::string packed;
    if (FILE* pipe = ::popen("head -c 200000000 /dev/zero | gzip -1 -c", "r")) {
        char buffer[65536];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            packed.append(buffer, got);
        ::pclose(pipe);
    }
    return {
        {"healthy",
         [](int connection) {
             HostileHttpServers::send(
                 connection, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
         }},
        {"endless body after 200", endless("HTTP/1.1 200 OK\r\n\r\n", "x")},
        {"endless body after 301",
         endless("HTTP/1.1 301 Moved Permanently\r\nLocation: /again\r\n\r\n", "x")},
        {"endless header line", endless("HTTP/1.1 200 OK\r\nX-Long: ", "a")},
        {"headers forever", endless("HTTP/1.1 200 OK\r\n", "X-More: header\r\n")},
        {"one byte a second",
         [](int connection) {
             for (const char byte : std::string("HTTP/1.1 200 OK\r\n\r\n")) {
                 if (!HostileHttpServers::send(connection, std::string(1, byte)))
                     return;
                 std::this_thread::sleep_for(1s);
             }
         }},
        {"gzip bomb",
         [packed](int connection) {
             HostileHttpServers::send(connection, "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n"
                                                  "Content-Length: " +
                                                      std::to_string(packed.size()) + "\r\n\r\n" +
                                                      packed);
         }},
        {"redirect loop",
         [](int connection) {
             HostileHttpServers::send(
                 connection, "HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n");
         }},
        {"negative status",
         [](int connection) {
             HostileHttpServers::send(connection, "HTTP/1.1 -200 OK\r\nContent-Length: 0\r\n\r\n");
         }},
    };
}

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    return -1;
}

int threadCount() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("Threads:"))
            return std::stoi(line.substr(8));
    return -1;
}

// Qt's warnings while a test runs, from any thread.
std::atomic<int> qtWarnings{0};
void countWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg) {
        ++qtWarnings;
        std::cerr << "Qt says: " << text.toStdString() << std::endl;
    }
}

// Each kind of failure and the reason it is told with, and not a word from
// Qt about any of them.
TEST_F(QtServicePollerTest, AFailedCheckSaysWhy) {
    qtWarnings = 0;
    const QtMessageHandler before = qInstallMessageHandler(countWarnings);
    const test::HostileHttpServers hostile(misbehaviours());
    const test::SelfSignedHttpsServer https;
    // Names answered by a stand-in for the resolver: one it knows, one it
    // does not, and one it is silent about for longer than any check.
    auto lookups = std::make_shared<NameLookups>([](const std::string& name) {
        NameLookups::Answer answer;
        if (name == "known.test")
            answer.addresses = {"127.0.0.1"};
        else if (name == "silent.test")
            std::this_thread::sleep_for(3s);
        answer.notFound = answer.addresses.empty();
        answer.error = answer.notFound ? "Name or service not known" : "";
        return answer;
    });
    QtServicePoller named(std::make_shared<ProcessEnvironment>(), {}, 3s, {}, lookups);
    struct Case {
        const char* what;
        ServiceRequest request;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"silent server", http(server.address() + "/quiet", 300), "time-out"},
        {"closed port", tcp("127.0.0.1", closed.port(), kTimeOutMs), "connection refused"},
        {"closed port over http",
         http("http://127.0.0.1:" + std::to_string(closed.port()) + "/", kTimeOutMs),
         "connection refused"},
        {"unknown name", tcp("missing.test", openPort(), kTimeOutMs), "name not found"},
        {"unknown name over http", http("http://missing.test/", kTimeOutMs), "name not found"},
        {"silent resolver", tcp("silent.test", openPort(), 300), "name look-up timed out"},
        {"missing page", http(server.address() + "/missing", kTimeOutMs), "HTTP 404"},
        {"headers forever", http(hostile.url("headers forever"), kTimeOutMs), "answer too large"},
        {"endless header line", http(hostile.url("endless header line"), kTimeOutMs),
         "answer too large"},
        {"too many redirects", http(server.address() + "/hop6", kTimeOutMs), "redirect refused"},
        {"redirect to ftp", http(server.address() + "/elsewhere", kTimeOutMs), "redirect refused"},
        {"status out of range", http(hostile.url("negative status"), kTimeOutMs), "bad answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProbeOutcome outcome = check(named, c.request);
        EXPECT_FALSE(outcome.up);
        EXPECT_EQ(outcome.reason, c.reason) << outcome.detail;
    }
    EXPECT_TRUE(check(named, tcp("known.test", openPort(), kTimeOutMs)).up);
    if (https.ready()) {
        const ProbeOutcome untrusted = check(named, http(https.address() + "/", 5000));
        EXPECT_EQ(untrusted.reason, "TLS: The certificate is self-signed, and untrusted")
            << untrusted.detail;
    }
    qInstallMessageHandler(before);
    EXPECT_EQ(qtWarnings, 0);
}

// The checks end within 50 ms of their time-out (the figure printed below);
// the bound asserted is wider, as the event loop that reports the verdicts
// shares two processors with the parallel suite (2,053 ms seen there once).
constexpr int kLoadedSuiteMarginMs = 200;

// Misbehaving servers beside healthy ones, five cycles of one batch each:
// the healthy ones are up every time, every check has its verdict within
// the time-out, the batch is not stretched, and the checks leave neither
// memory nor threads behind.
TEST_F(QtServicePollerTest, MisbehavingServersNeitherHarmNeighboursNorLeaveAnythingBehind) {
    const test::HostileHttpServers hostile(misbehaviours());
    constexpr std::uint32_t kBatchMs = 2000;
    struct Case {
        std::string server;
        std::string path;
        bool up;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"endless body after 200", "/", true, ""},
        {"endless body after 301", "/", false, "redirect refused"},
        {"endless header line", "/", false, "answer too large"},
        {"headers forever", "/", false, "answer too large"},
        {"one byte a second", "/", false, "time-out"},
        {"gzip bomb", "/", true, ""},
        {"redirect loop", "/", false, "redirect refused"},
        {"healthy", "/a", true, ""},
        {"healthy", "/b", true, ""},
        {"healthy", "/c", true, ""},
    };
    const int idleThreads = threadCount();
    QtServicePoller checks(std::make_shared<ProcessEnvironment>(), {}, 200ms);
    // The idle figures after a first check: the libraries are loaded.
    ASSERT_TRUE(check(checks, http(hostile.url("healthy"), kBatchMs)).up);
    ASSERT_TRUE(test::pollUntil([&] { return threadCount() == idleThreads; }, 10s))
        << threadCount();
    const long idleKb = residentKilobytes();
    long mostKb = idleKb;
    int mostThreads = idleThreads;
    Clock::duration longestBatch{};
    for (int cycle = 0; cycle < 5; ++cycle) {
        SCOPED_TRACE(cycle);
        auto outcomes = std::make_shared<Outcomes>();
        std::vector<Clock::duration> took(cases.size());
        const auto start = Clock::now();
        for (std::size_t i = 0; i < cases.size(); ++i)
            checks.submit(http(hostile.url(cases[i].server, cases[i].path), kBatchMs),
                          [outcomes, &took, i, start](ProbeOutcome outcome) {
                              took[i] = Clock::now() - start;
                              outcome.shortage = std::to_string(i); // which case it was
                              outcomes->collector()(std::move(outcome));
                          });
        while (!outcomes->waitFor(cases.size(), 50ms)) {
            mostKb = std::max(mostKb, residentKilobytes());
            mostThreads = std::max(mostThreads, threadCount());
        }
        longestBatch = std::max(longestBatch, Clock::now() - start);
        for (const ProbeOutcome& outcome : outcomes->got()) {
            const Case& c = cases[std::stoul(outcome.shortage)];
            SCOPED_TRACE(c.server + c.path);
            EXPECT_EQ(outcome.up, c.up) << outcome.detail;
            EXPECT_EQ(outcome.reason, c.reason) << outcome.detail;
        }
#ifndef __SANITIZE_THREAD__ // a figure only, where every step runs many times slower
        for (const Clock::duration each : took)
            EXPECT_LE(each, std::chrono::milliseconds(kBatchMs + kLoadedSuiteMarginMs));
#endif
    }
    EXPECT_TRUE(test::pollUntil([&] { return threadCount() == idleThreads; }, 10s))
        << threadCount();
    const long afterKb = residentKilobytes();
    std::cout << "[ figures  ] resident " << idleKb << " kB idle, " << mostKb << " kB at most, "
              << afterKb << " kB after; threads " << idleThreads << " idle, at most " << mostThreads
              << "; longest batch "
              << std::chrono::duration_cast<std::chrono::milliseconds>(longestBatch).count()
              << " ms of " << kBatchMs << std::endl;
    EXPECT_LE(mostKb - idleKb, 10 * 1024);
#ifndef __SANITIZE_THREAD__
    EXPECT_LE(longestBatch, std::chrono::milliseconds(kBatchMs + kLoadedSuiteMarginMs));
#endif
}

// A proxy stand-in that records the request lines it is sent and answers
// each one itself, and a poller whose environment names it for http.
class QtServicePollerProxyTest : public ::testing::Test {
protected:
    QtServicePollerProxyTest() {
        test::ensureCoreApplication();
        environment->variables["http_proxy"] = proxy.address();
    }

    LocalHttpServer proxy{
        [](const std::string&) { return LocalHttpServer::Answer::page(200, "by the proxy"); }};
    std::shared_ptr<test::FakeEnvironment> environment = std::make_shared<test::FakeEnvironment>();
    QtServicePoller poller{environment};
};

TEST_F(QtServicePollerProxyTest, AnHttpCheckGoesThroughTheProxyToANameOnlyItKnows) {
    const ProbeOutcome outcome = check(poller, http("http://service.invalid/health?full", 5000));
    EXPECT_TRUE(outcome.up) << outcome.detail;
    EXPECT_EQ(outcome.detail, "HTTP status 200");
    EXPECT_EQ(proxy.requestLines(),
              std::vector<std::string>{"GET http://service.invalid/health?full HTTP/1.1"});
}

TEST_F(QtServicePollerProxyTest, HostsInNoProxyAreReachedDirectly) {
    environment->variables["no_proxy"] = "example.net, service.invalid";
    EXPECT_FALSE(check(poller, http("http://service.invalid/", 5000)).up); // resolves nowhere
    EXPECT_TRUE(check(poller, http("http://other.invalid/", 5000)).up);
    EXPECT_EQ(proxy.requestLines(), std::vector<std::string>{"GET http://other.invalid/ HTTP/1.1"});
}

// https goes through https_proxy as a tunnel; the stand-in opens none, so
// the check fails after asking it for one.
TEST_F(QtServicePollerProxyTest, AnHttpsCheckAsksItsOwnProxyForATunnel) {
    LocalHttpServer tunnel{
        [](const std::string&) { return LocalHttpServer::Answer::page(200, "no tunnel"); }};
    environment->variables["https_proxy"] = tunnel.address();
    EXPECT_FALSE(check(poller, http("https://service.invalid/", 5000)).up);
    const std::vector<std::string> asked = tunnel.requestLines();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), "CONNECT service.invalid:443 HTTP/1.1");
    EXPECT_TRUE(proxy.requestLines().empty());
}

// The thread ends by itself once idle, and a later check starts another.
TEST_F(QtServicePollerTest, TheThreadEndsAfterIdling) {
    QtServicePoller brief(std::make_shared<ProcessEnvironment>(), {}, 100ms);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        pid_t thread = 0;
        Outcomes outcomes;
        brief.submit(tcp("127.0.0.1", openPort(), kTimeOutMs),
                     [&, done = outcomes.collector()](ProbeOutcome outcome) {
                         thread = ::gettid();
                         done(std::move(outcome));
                     });
        ASSERT_TRUE(outcomes.waitFor(1));
        EXPECT_TRUE(outcomes.got().front().up) << outcomes.got().front().detail;
        ASSERT_NE(thread, ::gettid());
        const std::string task = "/proc/self/task/" + std::to_string(thread);
        EXPECT_TRUE(test::pollUntil([&] { return !std::filesystem::exists(task); }, 10s));
    }
}

// With no thread to be had, a check ends at once as not attempted, on the
// asking thread; the next one gets a thread again.
TEST_F(QtServicePollerTest, ACheckWithoutAThreadIsNotAttempted) {
    auto refuse = std::make_shared<std::atomic<bool>>(true);
    QtServicePoller starved(
        std::make_shared<ProcessEnvironment>(), {}, 3s,
        [refuse](QThread& thread) { return !*refuse && QtServicePoller::startThread(thread); });
    pid_t answeredOn = 0;
    ProbeOutcome refused;
    starved.submit(tcp("127.0.0.1", openPort(), kTimeOutMs), [&](ProbeOutcome outcome) {
        answeredOn = ::gettid();
        refused = std::move(outcome);
    });
    EXPECT_EQ(answeredOn, ::gettid());
    EXPECT_FALSE(refused.up);
    EXPECT_EQ(refused.shortage.rfind("no thread to check on: ", 0), 0u) << refused.shortage;

    *refuse = false;
    const ProbeOutcome later = check(starved, tcp("127.0.0.1", openPort(), kTimeOutMs));
    EXPECT_TRUE(later.up) << later.detail;
}

// Destroyed with checks under way, the poller ends them as not attempted
// at once rather than waiting for their time-outs.
TEST_F(QtServicePollerTest, DestroyedWithChecksUnderWayEndsThemAsNotAttempted) {
    auto doomed = std::make_unique<QtServicePoller>();
    Outcomes outcomes;
    for (int i = 0; i < 3; ++i)
        doomed->submit(http(server.address() + "/quiet", 60000), outcomes.collector());
    ASSERT_TRUE(test::pollUntil([&] { return server.requestLines().size() == 3; }, 10s));
    const auto start = Clock::now();
    doomed.reset();
    EXPECT_LT(Clock::now() - start, 10s); // a bound on a hang
    ASSERT_EQ(outcomes.got().size(), 3u);
    for (const ProbeOutcome& outcome : outcomes.got()) {
        EXPECT_FALSE(outcome.up);
        EXPECT_EQ(outcome.shortage, "the service checks were stopped");
    }
}

// Runs in a process of its own with its own network and mounts, where the
// name server is a local port that never answers. Says how the check went,
// or "skip: why".
std::string checkWithSilentNameServer() {
    const test::TemporaryFolder folder;
    if (const std::string why = test::enterSilentNameServerNamespace(folder); !why.empty())
        return "skip: " + why;
    const auto start = Clock::now();
    ProbeOutcome outcome;
    {
        QtServicePoller poller;
        outcome = check(poller, tcp("never.answered.test", 80, 500));
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return (outcome.up ? "up " : "down ") + std::to_string(took.count()) + " " + outcome.detail;
}

TEST(QtServicePollerLookupTest, ANameServerThatNeverAnswersCostsOneTimeOut) {
    test::ensureCoreApplication();
    const std::string said = test::textFromChild(checkWithSilentNameServer);
    if (said.starts_with("skip: "))
        GTEST_SKIP() << said.substr(6);
    ASSERT_TRUE(said.starts_with("down ")) << said;
    const long tookMs = std::stol(said.substr(5));
    EXPECT_LT(tookMs, 5000) << said; // the lookup alone would take a minute
    EXPECT_NE(said.find("timed out"), std::string::npos) << said;
}

} // namespace
} // namespace tally
