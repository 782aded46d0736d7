/*
 * Tests ReleaseCheck driving NewReleaseWindow against a local HTTP server that stands in for the
 * gateway's release query. The fixture wires one ReleaseCheck to a real Qt HTTP client through
 * WebPageFetcher, counts settings saves with a lambda and records browser and interface calls in
 * fakes. The server returns whatever `answer` holds. A fresh Settings remembers "Tally Lamp
 * v2.22", so only an answer with other text is news. The tests cover which answers show the window
 * and are remembered, the startup timer, and what the OK and download buttons do.
 */
#include "ui/NewReleaseWindow.h"

#include "alerts/GatewayAddress.h"
#include "alerts/GatewayRequests.h"
#include "alerts/VendorWebSite.h"
#include "core/ReleaseCheck.h"
#include "core/Settings.h"
#include "fakes/FakeBrowserOpener.h"
#include "fakes/LocalHttpServer.h"
#include "fakes/RecordingUi.h"
#include "fakes/SettingsFileHarness.h"
#include "platform/linux/QtHttpClient.h"
#include "platform/linux/SystemClock.h"
#include "support/WebPageFetcher.h"
#include "ui/QtUiWait.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace tally {
namespace {

using Answer = test::LocalHttpServer::Answer;

class NewReleaseWindowTest : public testing::Test {
protected:
    NewReleaseWindowTest() {
        // A half-second timeout keeps the "no answer in time" case short.
        http.setTimeoutMs(500);
        // The window's buttons act through this check, so it is set before any button is clicked.
        window.setReleaseCheck(&check);
    }

    // The release query goes to the gateway; the download page is on the
    // vendor's web site.
    ReleaseCheck::Addresses addressesOf(const GatewayAddress& to) const {
        return {GatewayRequests::releaseQuery(to.requestUrl(), GatewayAddress::kProductCode),
                site.downloadPageUrl(), site.siteName()};
    }

    // The "<br>" in the page becomes a line break in the announced and remembered release text.
    Answer answer = Answer::page(200, "Tally Lamp v2.30<br>Faster checks");
    test::LocalHttpServer server{[this](const std::string&) { return answer; }};
    GatewayAddress gateway{server.address()};
    VendorWebSite site;
    QtHttpClient http;
    SystemClock clock;
    WebPageFetcher fetcher{http, clock, QtUiWait::make({})};
    Settings settings;
    int saves = 0;
    test::FakeBrowserOpener browser;
    test::RecordingUi ui;
    NewReleaseWindow window;
    // Declared after every member it is given, so all of them are constructed first.
    ReleaseCheck check{settings,
                       addressesOf(gateway),
                       {[this](const std::string& url) { return fetcher.fetchText(url, true); },
                        [this] { ++saves; }, [] { return false; }, window, browser, ui, ui}};
};

TEST_F(NewReleaseWindowTest, AnnouncesAReleaseTheUserHasNotBeenToldAbout) {
    struct Case {
        const char* what;
        bool notify;
        Answer answer;
        bool requested;
        bool shown;
        std::string remembered;
    };
    const std::string newRelease = "Tally Lamp v2.30\nFaster checks";
    // Only a 200 page whose nonempty text differs from the remembered release is shown and
    // remembered. A 404, silence or an empty page leaves v2.22, and with notification off no
    // request is made at all.
    const Case cases[] = {
        {"new release", true, Answer::page(200, "Tally Lamp v2.30<br>Faster checks"), true, true,
         newRelease},
        {"same release", true, Answer::page(200, "Tally Lamp v2.22"), true, false,
         "Tally Lamp v2.22"},
        {"failed request", true, Answer::page(404, "Tally Lamp v9"), true, false,
         "Tally Lamp v2.22"},
        {"no answer in time", true, Answer::silence(), true, false, "Tally Lamp v2.22"},
        {"empty answer", true, Answer::page(200, ""), true, false, "Tally Lamp v2.22"},
        {"notification off", false, Answer::page(200, "Tally Lamp v2.30"), false, false,
         "Tally Lamp v2.22"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own server, so its request lines hold only that case's requests.
        test::LocalHttpServer own([&c](const std::string&) { return c.answer; });
        Settings fresh;
        fresh.releaseNotify = c.notify;
        NewReleaseWindow shown;
        ReleaseCheck once{fresh,
                          addressesOf(GatewayAddress(own.address())),
                          {[this](const std::string& url) { return fetcher.fetchText(url, true); },
                           [this] { ++saves; },
                           {},
                           shown,
                           browser,
                           ui,
                           ui}};
        once.check();
        // The second call makes no request: at most one request line is expected per ReleaseCheck.
        once.check(); // one check per run
        EXPECT_EQ(own.requestLines(),
                  c.requested ? std::vector<std::string>{"GET /cgi-bin/userc.pl?42,330 HTTP/1.1"}
                              : std::vector<std::string>{});
        EXPECT_EQ(shown.isVisible(), c.shown);
        EXPECT_EQ(fresh.knownRelease, c.remembered);
        // A window that announced nothing keeps its default message.
        if (!c.shown) {
            EXPECT_EQ(shown.message()->text(), QStringLiteral("New release now available!"));
        }
    }
    // Neither checking nor showing saves the settings; only OK does, as the next test shows.
    EXPECT_EQ(saves, 0);
}

TEST_F(NewReleaseWindowTest, TheTimerRunsTheCheckAndOkSavesTheSettings) {
    window.startReleaseCheck();
    EXPECT_TRUE(window.checkTimer().isActive());
    EXPECT_TRUE(window.checkTimer().isSingleShot());
    // A single shot ten seconds after startReleaseCheck.
    EXPECT_EQ(window.checkTimer().interval(), 10'000);
    window.checkTimer().start(20); // the test does not wait ten seconds
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, 5000));
    // The message joins the release text, a fixed sentence and the download page address.
    EXPECT_EQ(window.message()->text(),
              QStringLiteral("Tally Lamp v2.30\nFaster checks has now been released!\n\n") +
                  QString::fromStdString(site.downloadPageUrl()));

    QTest::mouseClick(window.okButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    // OK saves once, and in memory the remembered release keeps its line break.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(settings.knownRelease, "Tally Lamp v2.30\nFaster checks");
    // OK neither warns nor exits.
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(NewReleaseWindowTest, AReleaseOfSeveralLinesIsAnnouncedOnceAcrossRuns) {
    // Each run reads the settings file the run before saved.
    test::SettingsFileHarness file;
    // The file starts out remembering v2.22 with notification on.
    file.putFile("[Tally Lamp 2.20]\r\nReleaseNotify=1,Tally Lamp v2.22\r\n");
    std::vector<bool> announced;
    for (int run = 0; run < 3; ++run) {
        // Each run reloads what the run before wrote through the save callback.
        file.file.load();
        NewReleaseWindow shown;
        ReleaseCheck once{file.settings,
                          addressesOf(gateway),
                          {[this](const std::string& url) { return fetcher.fetchText(url, true); },
                           [&file] { file.file.save(); },
                           {},
                           shown,
                           browser,
                           ui,
                           ui}};
        shown.setReleaseCheck(&once);
        once.check();
        announced.push_back(shown.isVisible());
        if (shown.isVisible())
            QTest::mouseClick(shown.okButton(), Qt::LeftButton);
        // In the file the release is written on one line with its break turned into a space. The
        // later runs load that text and still treat the fetched two-line release as known.
        EXPECT_NE(file.writtenFile().find("\r\nReleaseNotify=1,Tally Lamp v2.30 Faster checks\r\n"),
                  std::string::npos)
            << run;
    }
    // Only the first run announces.
    EXPECT_EQ(announced, (std::vector<bool>{true, false, false}));
}

TEST_F(NewReleaseWindowTest, DownloadPageOpensThePageAndEndsWithoutSaving) {
    // The release is announced before the download button is clicked.
    check.check();
    QTest::mouseClick(window.downloadButton(), Qt::LeftButton);
    EXPECT_EQ(browser.opened, std::vector<std::string>{site.downloadPageUrl()});
    // Opening the page is followed by a recorded exit 0, and nothing is saved.
    EXPECT_EQ(ui.calls, std::vector<std::string>{"exit 0"});
    EXPECT_EQ(saves, 0);
}

TEST_F(NewReleaseWindowTest, WithoutABrowserTheUserIsToldWhereToGo) {
    // With no browser the user gets a warning naming the site, then the same exit, still without
    // saving.
    browser.available = false;
    QTest::mouseClick(window.downloadButton(), Qt::LeftButton);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{
                            "warning: Unable to detect a suitable web browser!\n\r\n\rPlease "
                            "visit " +
                                site.siteName() + " from your default web browser.",
                            "exit 0"}));
    EXPECT_EQ(saves, 0);
}

} // namespace
} // namespace tally
