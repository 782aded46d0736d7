/*
 * Exercises the direct probes, SocketTcpProbe for TCP connects and CurlHttpProbe for HTTP gets,
 * against services on this machine: a local HTTP server with fixed answers per path, a port held
 * bound but never listened on, and a self-signed HTTPS server. Each check yields a ProbeOutcome
 * whose up, detail and peer are compared case by case. The fixture clears proxy variables before
 * any probe runs, so every request goes straight to 127.0.0.1.
 */
#include "fakes/LocalHttpServer.h"
#include "fakes/SelfSignedHttpsServer.h"
#include "platform/linux/CurlHttpProbe.h"
#include "platform/linux/SocketTcpProbe.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tally {
namespace {

using test::LocalHttpServer;

constexpr std::uint32_t kTimeOutMs = 2000;

// A port on 127.0.0.1 that nothing listens on: bound, never listened on,
// and held for the test, so no one else takes it meanwhile.
class ClosedPort {
public:
    ClosedPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 in the address lets the kernel pick a free port; getsockname then reads back
        // which one it chose.
        socklen_t length = sizeof address;
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length);
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    // Closing the socket only at the end keeps the port reserved while every case runs.
    ~ClosedPort() { ::close(socket_); }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    std::uint16_t port() const { return port_; }

private:
    int socket_;
    std::uint16_t port_ = 0;
};

class ServiceProbeTest : public ::testing::Test {
protected:
    ServiceProbeTest() {
        // The services are on this machine; a proxy of the environment
        // would answer for them.
        for (const char* name :
             {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            ::unsetenv(name);
    }

    // "/hopN" redirects to "/hop(N-1)"; "/hop0" is the page; "/missing" is 404;
    // "/quiet" never answers.
    LocalHttpServer server{[](const std::string& target) {
        if (target == "/missing")
            return LocalHttpServer::Answer::page(404, "gone");
        if (target == "/quiet")
            return LocalHttpServer::Answer::silence();
        // Each hop takes one off its number, so "/hop5" goes to /hop4, /hop3, /hop2, /hop1 and
        // /hop0: five redirects before the page.
        if (target.starts_with("/hop") && target != "/hop0")
            return LocalHttpServer::Answer::redirect(
                "/hop" + std::to_string(std::stoi(target.substr(4)) - 1));
        // Any other path gets a 100000-byte page with status 200.
        return LocalHttpServer::Answer::page(200, std::string(100000, 'x'));
    }};
    ClosedPort closed;
    SocketTcpProbe tcp;
    CurlHttpProbe http;
};

TEST_F(ServiceProbeTest, TcpPorts) {
    struct Case {
        const char* what;
        std::uint16_t port;
        bool up;
        const char* detailPart;
    };
    const std::uint16_t open = static_cast<std::uint16_t>(std::stoi(server.address().substr(17)));
    const Case cases[] = {
        {"open port", open, true, "Connected to 127.0.0.1 port"},
        {"closed port", closed.port(), false, "refused"},
    };
    for (const Case& c : cases) {
        const ProbeOutcome outcome = tcp.connect("127.0.0.1", c.port, kTimeOutMs);
        EXPECT_EQ(outcome.up, c.up) << c.what;
        EXPECT_NE(outcome.detail.find(c.detailPart), std::string::npos)
            << c.what << ": " << outcome.detail;
        // A failed connect is expected to leave the peer empty.
        EXPECT_EQ(outcome.peer, c.up ? "127.0.0.1" : "") << c.what;
    }
    // Names under .invalid are reserved and never resolve, so this covers a failed lookup.
    EXPECT_FALSE(tcp.connect("no-such-host.invalid", 80, kTimeOutMs).up);
}

TEST_F(ServiceProbeTest, HttpAnswers) {
    struct Case {
        const char* path;
        bool up;
        const char* detailPart;
    };
    const Case cases[] = {
        {"/", true, "HTTP status 200"},
        {"/missing", false, "HTTP status 404"},
        {"/hop5", true, "HTTP status 200"}, // five redirects are followed
        {"/hop6", false, "redirects"},      // a sixth is not
    };
    for (const Case& c : cases) {
        const ProbeOutcome outcome = http.get(server.address() + c.path, kTimeOutMs);
        EXPECT_EQ(outcome.up, c.up) << c.path;
        EXPECT_NE(outcome.detail.find(c.detailPart), std::string::npos)
            << c.path << ": " << outcome.detail;
        EXPECT_EQ(outcome.peer, "127.0.0.1") << c.path;
    }
    EXPECT_FALSE(
        http.get("http://127.0.0.1:" + std::to_string(closed.port()) + "/", kTimeOutMs).up);
}

// A 300 ms time-out against "/quiet", which never answers, must end as a time-out rather than a
// hang.
TEST_F(ServiceProbeTest, AServerThatNeverAnswersCostsOneTimeOut) {
    const auto start = std::chrono::steady_clock::now();
    const ProbeOutcome outcome = http.get(server.address() + "/quiet", 300);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(outcome.up);
    EXPECT_NE(outcome.detail.find("imed out"), std::string::npos) << outcome.detail;
    EXPECT_LT(took, std::chrono::seconds(5)); // a bound on a hang, not a timing claim
}

// The self-signed server is expected to be refused first, with the failure naming the certificate.
TEST_F(ServiceProbeTest, CertificatesAreVerified) {
    const test::SelfSignedHttpsServer https;
    ASSERT_TRUE(https.ready()) << "openssl could not start a test server";
    const ProbeOutcome untrusted = http.get(https.address() + "/", 5000);
    EXPECT_FALSE(untrusted.up);
    EXPECT_NE(untrusted.detail.find("certificate"), std::string::npos) << untrusted.detail;

    // The same server with its certificate trusted is up: verification is
    // what failed above, not the server.
    const CurlHttpProbe trusting(https.certificate());
    const ProbeOutcome trusted = trusting.get(https.address() + "/", 5000);
    EXPECT_TRUE(trusted.up) << trusted.detail;
}

} // namespace
} // namespace tally
