/*
 * Runs QtHttpClient against local HTTP servers: one plays a proxy, named by http_proxy in a fake
 * environment the client shares, and answers every request itself. The tests check that a proxied
 * request carries the full URL in its request line, that loopback and no_proxy hosts skip the
 * proxy, and that Qt's network thread ends once idle and comes back for the next request.
 */
#include "platform/linux/QtHttpClient.h"

#include "fakes/FakeEnvironment.h"
#include "fakes/LocalHttpServer.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

#include <QTest>

namespace tally {
namespace {

using Answer = test::LocalHttpServer::Answer;

// A proxy that records the request lines it is sent and answers each one
// itself, and a client whose environment names it.
class QtHttpClientProxyTest : public testing::Test {
protected:
    QtHttpClientProxyTest() {
        environment->variables["http_proxy"] = proxy.address();
        http.setTimeoutMs(5000);
    }

    // Starts a GET and runs Qt's event loop until the callback stores the result, for up to 15
    // seconds; on timeout it returns nothing. The returned request is held in a local for the
    // whole wait.
    std::optional<HttpResult> fetch(const std::string& url) {
        std::optional<HttpResult> outcome;
        const auto request =
            http.get(url, {}, [&outcome](const HttpResult& result) { outcome = result; });
        if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 15000))
            return std::nullopt;
        return outcome;
    }

    test::LocalHttpServer proxy{
        [](const std::string&) { return Answer::page(200, "Success\nby the proxy"); }};
    // Shared, so a test can change variables after the client is built and later requests see the
    // change.
    std::shared_ptr<test::FakeEnvironment> environment = std::make_shared<test::FakeEnvironment>();
    QtHttpClient http{environment};
};

TEST_F(QtHttpClientProxyTest, ARequestToANameOnlyTheProxyKnowsGoesThroughTheProxy) {
    const std::optional<HttpResult> result =
        fetch("http://gateway.invalid:8330/cgi-bin/userc.pl?42,330");
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->ok);
    EXPECT_EQ(result->body, "Success\nby the proxy");
    // A proxy is sent the absolute URL in its request line, where a direct server gets only the
    // path.
    EXPECT_EQ(proxy.requestLines(),
              std::vector<std::string>{
                  "GET http://gateway.invalid:8330/cgi-bin/userc.pl?42,330 HTTP/1.1"});
}

TEST_F(QtHttpClientProxyTest, NoProxyAndLoopbackHostsAreReachedDirectly) {
    test::LocalHttpServer direct{[](const std::string&) { return Answer::page(200, "direct"); }};
    const std::optional<HttpResult> local = fetch(direct.address() + "/cgi-bin/userc.pl?42,330");
    ASSERT_TRUE(local.has_value());
    EXPECT_EQ(local->body, "direct");
    EXPECT_EQ(direct.requestLines(),
              std::vector<std::string>{"GET /cgi-bin/userc.pl?42,330 HTTP/1.1"});

    environment->variables["no_proxy"] = "example.net, .invalid";
    const std::optional<HttpResult> bypassed = fetch("http://gateway.invalid:8330/");
    ASSERT_TRUE(bypassed.has_value());
    // The request went direct instead of to the proxy, and a name under .invalid resolves nowhere,
    // so it fails.
    EXPECT_FALSE(bypassed->ok); // the name resolves nowhere
    EXPECT_TRUE(proxy.requestLines().empty());
}

// Whether this process has a thread whose name starts with prefix.
bool hasThreadNamed(const std::string& prefix) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        // Each task's comm file holds that thread's name, which the kernel cuts to 15 characters;
        // that is why the prefix searched for is cut short.
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name.starts_with(prefix))
            return true;
    }
    return false;
}

TEST_F(QtHttpClientProxyTest, TheNetworkThreadEndsOnceNoRequestIsLeftAndANewRequestStillWorks) {
    // Qt's manager runs its requests on this thread for as long as it lives.
    const std::string networkThread = "QNetworkAccessM";
    test::LocalHttpServer direct{[](const std::string&) { return Answer::page(200, "direct"); }};
    const std::string url = direct.address() + "/";
    for (int round = 0; round < 2; ++round) {
        const std::optional<HttpResult> result = fetch(url);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->body, "direct");
        ASSERT_TRUE(hasThreadNamed(networkThread));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !hasThreadNamed(networkThread); }, 10000))
            << "round " << round;
    }
}

} // namespace
} // namespace tally
