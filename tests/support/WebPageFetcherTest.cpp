/*
 * Runs WebPageFetcher against a local HTTP server on the loopback, with the real Qt client and
 * clock. The server maps each request target to an answer and records the request lines, so tests
 * check both the text returned and what was sent. An error status, silence, a closed port or a bad
 * address must all come back as "failed", within bounded time.
 */
#include "support/WebPageFetcher.h"

#include "fakes/LocalHttpServer.h"
#include "platform/linux/QtHttpClient.h"
#include "platform/linux/SystemClock.h"
#include "ui/QtUiWait.h"

#include <chrono>
#include <gtest/gtest.h>

namespace tally {
namespace {

using Answer = test::LocalHttpServer::Answer;

class WebPageFetcherTest : public testing::Test {
protected:
    // The 500 ms timeout keeps the silent-server case short; a test may raise it afterwards.
    WebPageFetcherTest() { http.setTimeoutMs(500); }

    std::string fetch(const std::string& url, bool convertBreaks = true) {
        // A new fetcher for each call shares the fixture's client and clock.
        WebPageFetcher fetcher(http, clock, QtUiWait::make({}));
        return fetcher.fetchText(url, convertBreaks);
    }

    QtHttpClient http;
    SystemClock clock;
};

TEST_F(WebPageFetcherTest, TurnsBreakTagsInAnyLetterCaseIntoLineFeeds) {
    struct Case {
        std::string body;
        bool convert;
        std::string text;
    };
    // Only a bare "<br>", in any letter case, becomes a line feed. "<br/>" and "<br >" stay as
    // they are, and with convert off the text is untouched.
    const Case cases[] = {
        {"Tally Lamp v2.30<br>Faster checks", true, "Tally Lamp v2.30\nFaster checks"},
        {"a<BR>b<Br>c<bR>", true, "a\nb\nc\n"},
        {"a<br/>b<br >c", true, "a<br/>b<br >c"},
        {"a<br>b", false, "a<br>b"},
        {"", true, ""},
        {"failed", true, "failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        test::LocalHttpServer server(
            [&c](const std::string&) { return Answer::page(200, c.body); });
        EXPECT_EQ(fetch(server.address() + "/page", c.convert), c.text);
        // Exactly one GET per fetch, with the path taken from the URL.
        EXPECT_EQ(server.requestLines(), std::vector<std::string>{"GET /page HTTP/1.1"});
    }
}

TEST_F(WebPageFetcherTest, FollowsRedirects) {
    test::LocalHttpServer server([](const std::string& target) {
        if (target == "/old")
            return Answer::redirect("/new");
        return Answer::page(200, "moved here");
    });
    EXPECT_EQ(fetch(server.address() + "/old"), "moved here");
    // The redirect is followed with a second GET to its target, and the page text comes from that
    // second answer.
    EXPECT_EQ(server.requestLines(),
              (std::vector<std::string>{"GET /old HTTP/1.1", "GET /new HTTP/1.1"}));
}

TEST_F(WebPageFetcherTest, EveryFailureGivesFailed) {
    struct Case {
        const char* what;
        Answer answer;
    };
    // A 500 whose body reads "Success" still gives "failed", so the status decides, not the body.
    for (const Case& c : {Case{"error status", Answer::page(404, "Not here")},
                          Case{"server error", Answer::page(500, "Success")},
                          Case{"never answers", Answer::silence()}}) {
        test::LocalHttpServer server([&c](const std::string&) { return c.answer; });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(fetch(server.address() + "/x"), "failed") << c.what;
        // Ten seconds is far above the 500 ms timeout, so only a hang would trip this.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.what;
    }
    int closedPort = 0;
    {
        test::LocalHttpServer gone([](const std::string&) { return Answer::page(200, ""); });
        // The server closes when the block ends. Its port, read after the address's last colon,
        // then has no listener.
        closedPort = std::stoi(gone.address().substr(gone.address().rfind(':') + 1));
    }
    EXPECT_EQ(fetch("http://127.0.0.1:" + std::to_string(closedPort) + "/x"), "failed");
    EXPECT_EQ(fetch("not a url at all"), "failed");
}

TEST_F(WebPageFetcherTest, QuittingEndsTheWait) {
    test::LocalHttpServer server([](const std::string&) { return Answer::silence(); });
    // With a minute's timeout, only the quit check, which answers true on its sixth call, can end
    // the wait inside ten seconds.
    http.setTimeoutMs(60'000);
    int steps = 0;
    UiWait wait = QtUiWait::make([&steps] { return ++steps > 5; });
    WebPageFetcher fetcher(http, clock, wait);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(fetcher.fetchText(server.address() + "/x", true), "failed");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

} // namespace
} // namespace tally
