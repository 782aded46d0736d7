// The guarded server under an HTTP server on loopback, with clients of plain
// sockets: floods beyond the cap or the descriptor reserve, a failed
// accept, requests around the byte budget and a silent client.

#include "net/GuardedTcpServer.h"

#include "net/DescriptorBudget.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <iostream>
#include <netinet/in.h>
#include <poll.h>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QTest>

namespace tally {
namespace {

// A connected client socket, or -1.
int connectTo(quint16 port) {
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (client >= 0 &&
        ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(client);
        return -1;
    }
    return client;
}

// The server has closed this client's connection (end of stream or reset).
bool closedByServer(int client) {
    pollfd watch{client, POLLIN, 0};
    if (::poll(&watch, 1, 0) != 1)
        return false;
    char byte;
    return ::recv(client, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

// Whether response holds a whole answer: its head and as many body bytes as
// it announces.
bool whole(const std::string& response) {
    const auto bodyStart = response.find("\r\n\r\n");
    if (bodyStart == std::string::npos)
        return false;
    std::smatch length;
    const std::string head = response.substr(0, bodyStart);
    if (!std::regex_search(head, length,
                           std::regex("\r\ncontent-length: *(\\d+)", std::regex::icase)))
        return false;
    return response.size() >= bodyStart + 4 + std::stoul(length[1]);
}

// Sends a request and reads its answer; runs on a thread of its own while
// the test's event loop serves.
std::string exchange(int client, const std::string& request) {
    std::string response;
    std::size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t now =
            ::send(client, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (now <= 0)
            break;
        sent += static_cast<std::size_t>(now);
    }
    char buffer[4096];
    for (ssize_t got; !whole(response) && (got = ::recv(client, buffer, sizeof buffer, 0)) > 0;)
        response.append(buffer, static_cast<std::size_t>(got));
    ::close(client);
    return response;
}

class GuardedTcpServerTest : public testing::Test {
protected:
    void TearDown() override {
        for (const int client : clients)
            ::close(client);
        ::setrlimit(RLIMIT_NOFILE, &limitBefore);
    }

    void serve(const std::function<void(ConnectionLimits&)>& set) {
        ConnectionLimits limits;
        set(limits);
        server = new GuardedTcpServer(
            limits, [this](const std::string& line) { logged.push_back(line); }, &http);
        ASSERT_TRUE(server->listen(QHostAddress(QHostAddress::LocalHost)));
        http.route(QStringLiteral("/size"), [](const QHttpServerRequest& request) {
            return QString::number(request.url().query(QUrl::FullyEncoded).size());
        });
        http.bind(server);
    }

    // The answer to GET /size?<query bytes> on a new connection.
    std::string ask(std::size_t queryBytes) {
        return answerOn(connectTo(server->serverPort()), "GET /size?" +
                                                             std::string(queryBytes, 'q') +
                                                             " HTTP/1.1\r\nHost: x\r\n\r\n");
    }

    // The answer to request on client, served meanwhile; a client still
    // waiting after ten seconds is cut off, so a failure never hangs.
    static std::string answerOn(int client, const std::string& request) {
        auto answer = std::async(std::launch::async, exchange, client, request);
        const auto ready = [&] {
            return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        };
        if (!QTest::qWaitFor(ready, 10000)) {
            ADD_FAILURE() << "no answer within ten seconds";
            ::shutdown(client, SHUT_RDWR);
        }
        return answer.get();
    }

    int linesWith(const std::string& fragment) const {
        return static_cast<int>(std::count_if(logged.begin(), logged.end(), [&](const auto& line) {
            return line.find(fragment) != std::string::npos;
        }));
    }

    // Lowers the soft descriptor limit to leave this many free now.
    void leaveFree(int descriptors) {
        const rlimit lowered{static_cast<rlim_t>(DescriptorBudget::open() + descriptors),
                             limitBefore.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }

    QHttpServer http;
    GuardedTcpServer* server = nullptr; // owned by http
    std::vector<std::string> logged;
    std::vector<int> clients;
    rlimit limitBefore = [] {
        rlimit limits{};
        ::getrlimit(RLIMIT_NOFILE, &limits);
        return limits;
    }();
};

// At the cap the quietest connections make room for new ones, and a client
// asking for something is served.
TEST_F(GuardedTcpServerTest, AtTheCapTheQuietestConnectionMakesRoomAndIsLoggedOncePerBurst) {
    serve([](ConnectionLimits& l) {
        l.maxConnections = 3;
        l.descriptorReserve = 0;
    });
    for (int i = 0; i < 10; ++i) {
        clients.push_back(connectTo(server->serverPort()));
        // Accepted, and at the cap another one dropped for it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return server->openConnections() + server->droppedConnections() == i + 1; },
            5000));
    }
    EXPECT_EQ(server->droppedConnections(), 7);
    EXPECT_EQ(server->refusedConnections(), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::count_if(clients.begin(), clients.begin() + 7, closedByServer) == 7; },
        5000));
    EXPECT_EQ(std::count_if(clients.begin() + 7, clients.end(), closedByServer), 0);
    EXPECT_EQ(logged, std::vector<std::string>{"dropping the connections quiet the longest for new "
                                               "ones: 3 connections open, the most allowed"});
    EXPECT_NE(ask(5).find("\r\n\r\n5"), std::string::npos);
}

// A client's own cap leaves room for others: its flood drops only its own
// connections.
TEST_F(GuardedTcpServerTest, OneAddressLosesItsOwnConnectionsAtItsCap) {
    serve([](ConnectionLimits& l) {
        l.maxConnections = 100;
        l.maxPerAddress = 2;
        l.descriptorReserve = 0;
    });
    for (int i = 0; i < 5; ++i)
        clients.push_back(connectTo(server->serverPort()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->droppedConnections() == 3; }, 5000));
    EXPECT_EQ(server->openConnections(), 2);
    EXPECT_EQ(logged, std::vector<std::string>{
                          "dropping the connections quiet the longest for new ones: 2 connections "
                          "open from 127.0.0.1, the most allowed from one address"});
}

TEST_F(GuardedTcpServerTest, TheDescriptorReserveIsKeptUnderAFlood) {
    serve([](ConnectionLimits& l) {
        l.maxConnections = 1000;
        l.descriptorReserve = 20;
    });
    for (int i = 0; i < 40; ++i)
        clients.push_back(connectTo(server->serverPort()));
    leaveFree(30);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->refusedConnections() >= 29; }, 5000));
    EXPECT_LE(server->openConnections(), 11);
    EXPECT_GE(DescriptorBudget::free(), 19);
    EXPECT_EQ(linesWith("file descriptors left, 20 kept for the program's own work"), 1)
        << testing::PrintToString(logged);
}

TEST_F(GuardedTcpServerTest, AFailedAcceptIsTriedAgainAndTheServerListensOn) {
    serve([](ConnectionLimits& l) {
        l.maxConnections = 1000;
        l.descriptorReserve = 0;
    });
    const int waiting = connectTo(server->serverPort());
    ASSERT_GE(waiting, 0);
    leaveFree(8);
    for (int taken; (taken = ::dup(STDERR_FILENO)) >= 0;)
        clients.push_back(taken);
    ASSERT_TRUE(QTest::qWaitFor([&] { return linesWith("cannot accept") == 1; }, 5000))
        << testing::PrintToString(logged);
    for (const int taken : clients)
        ::close(taken);
    clients.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->openConnections() == 1; }, 5000));
    EXPECT_NE(answerOn(waiting, "GET /size?abc HTTP/1.1\r\nHost: x\r\n\r\n").find("\r\n\r\n3"),
              std::string::npos);
}

// Every request within the budget is answered at once, however large the
// budget; a larger one gets the "too large" answer at once.
TEST_F(GuardedTcpServerTest, RequestsUpToTheBudgetAreAnsweredAndLargerOnesRefusedAtOnce) {
    serve([](ConnectionLimits& l) {
        l.byteBudget = 1024 * 1024;
        l.tooLargeStatus = "414 URI Too Long";
        l.tooLargeBody = "too large\n";
    });
    struct Case {
        std::size_t queryBytes;
        std::string startsWith;
        std::string endsWith;
    };
    const std::vector<Case> cases = {
        {10, "HTTP/1.1 200", "10"},
        {70'000, "HTTP/1.1 200", "70000"},
        {1'000'000, "HTTP/1.1 200", "1000000"},
        {1'100'000, "HTTP/1.1 414 URI Too Long\r\n", "\r\n\r\ntoo large\n"},
        {4'000'000, "HTTP/1.1 414 URI Too Long\r\n", "\r\n\r\ntoo large\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queryBytes);
        const std::string answer = ask(c.queryBytes);
        EXPECT_EQ(answer.rfind(c.startsWith, 0), 0u) << answer.substr(0, 200);
        EXPECT_TRUE(answer.ends_with(c.endsWith)) << answer.substr(0, 200);
    }
    EXPECT_EQ(linesWith("cut connection from 127.0.0.1: request larger than 1048576 bytes"), 2);
}

// The request's time is for the whole of it: bytes that trickle in do not
// renew it.
TEST_F(GuardedTcpServerTest, ARequestNotWholeInItsTimeIsClosedHoweverItTrickles) {
    serve([](ConnectionLimits& l) { l.requestMs = 600; });
    const int silent = connectTo(server->serverPort());
    const int trickling = connectTo(server->serverPort());
    clients = {silent, trickling};
    QElapsedTimer clock;
    clock.start();
    const char* request = "GET /size?abc HTTP/1.1\r\n";
    for (const char* next = request; !closedByServer(trickling) && clock.elapsed() < 5000; ++next) {
        if (*next != '\0')
            ::send(trickling, next, 1, MSG_NOSIGNAL);
        QTest::qWait(50);
    }
    EXPECT_TRUE(closedByServer(trickling));
    EXPECT_TRUE(QTest::qWaitFor([&] { return closedByServer(silent); }, 5000));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->openConnections() == 0; }, 5000));
}

// A connected client socket from the given loopback address, or -1.
int connectFrom(const char* source, quint16 port) {
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (client >= 0 &&
        (::bind(client, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
         ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)) {
        ::close(client);
        return -1;
    }
    return client;
}

// A client at another address (127.0.0.2) holds connections without
// finishing a request, as many as it likes, reopening each one the server
// drops at once: silent ones, or ones that send a byte every five seconds.
// Each real request meanwhile is answered within a second, for a minute, at
// the servers' own limits.
TEST_F(GuardedTcpServerTest, FloodsOfSlowClientsNeverLockOutARealRequest) {
    struct Case {
        const char* name;
        int connections;
        int byteEveryMs; // 0 for silent
        int maxConnections;
        int maxPerAddress;
    };
    const Case cases[] = {
        {"64 silent against the gateway's limits", 64, 0, 64, 16},
        {"8 trickling against the metrics endpoint's limits", 8, 5000, 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QHttpServer own;
        ConnectionLimits limits;
        limits.requestMs = 10'000;
        limits.maxConnections = c.maxConnections;
        limits.maxPerAddress = c.maxPerAddress;
        limits.descriptorReserve = 0;
        auto* guarded = new GuardedTcpServer(
            limits, [](const std::string&) {}, &own);
        ASSERT_TRUE(guarded->listen(QHostAddress(QHostAddress::LocalHost)));
        own.route(QStringLiteral("/size"), [](const QHttpServerRequest& request) {
            return QString::number(request.url().query(QUrl::FullyEncoded).size());
        });
        own.bind(guarded);
        const quint16 port = guarded->serverPort();

        std::atomic<bool> stop = false;
        std::thread flood([&] {
            std::vector<int> held(static_cast<std::size_t>(c.connections), -1);
            std::vector<std::chrono::steady_clock::time_point> sent(held.size());
            while (!stop) {
                for (std::size_t i = 0; i < held.size(); ++i) {
                    if (held[i] >= 0 && closedByServer(held[i])) {
                        ::close(held[i]);
                        held[i] = -1;
                    }
                    if (held[i] < 0) {
                        held[i] = connectFrom("127.0.0.2", port);
                        sent[i] = std::chrono::steady_clock::now();
                    }
                    if (c.byteEveryMs > 0 && std::chrono::steady_clock::now() - sent[i] >
                                                 std::chrono::milliseconds(c.byteEveryMs)) {
                        ::send(held[i], "G", 1, MSG_NOSIGNAL);
                        sent[i] = std::chrono::steady_clock::now();
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            for (const int client : held)
                if (client >= 0)
                    ::close(client);
        });
        QTest::qWait(c.byteEveryMs > 0 ? 6000 : 500); // the flood is in place
        QElapsedTimer minute;
        minute.start();
        qint64 slowestMs = 0;
        int answered = 0;
        int asked = 0;
        while (minute.elapsed() < 60'000) {
            QElapsedTimer took;
            took.start();
            ++asked;
            const std::string answer =
                answerOn(connectTo(port), "GET /size?abcd HTTP/1.1\r\nHost: x\r\n\r\n");
            slowestMs = std::max(slowestMs, took.elapsed());
            if (answer.find("\r\n\r\n4") != std::string::npos)
                ++answered;
            QTest::qWait(1000);
        }
        stop = true;
        flood.join();
        std::cout << "[ figures  ] " << c.name << ": " << answered << " of " << asked
                  << " answered, slowest " << slowestMs << " ms, " << guarded->droppedConnections()
                  << " connections dropped" << std::endl;
        EXPECT_EQ(answered, asked);
        EXPECT_LT(slowestMs, 1000);
    }
}

} // namespace
} // namespace tally
