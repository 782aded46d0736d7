// Where the program's requests go: the gateway (through the system's proxy
// when one is set) for messages, the vendor's web site for what users read.

#include "ProgramFolderFixture.h"
#include "app/ProgramParts.h"
#include "fakes/CommandOutput.h"
#include "fakes/LocalHttpServer.h"
#include "support/ShellQuote.h"
#include "ui/SettingsDialog.h"

#include <cstdio>
#include <cstdlib>

#include <QPushButton>

namespace tally::test {
namespace {

using Answer = LocalHttpServer::Answer;

// Sets environment variables for one test and restores them after it.
class ScopedVariables {
public:
    // Each name's earlier value is saved before it is overwritten, so the destructor can put back
    // what the process had.
    explicit ScopedVariables(std::vector<std::pair<std::string, std::string>> values) {
        for (const auto& [name, value] : values) {
            const char* before = std::getenv(name.c_str());
            // The getenv result is copied into a string at once, because its pointer need not stay
            // valid after setenv changes the environment; an absent name is saved as nullopt.
            saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~ScopedVariables() {
        for (const auto& [name, value] : saved_) {
            // A name that was absent before the test is removed again rather than left set.
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    // Copying is deleted so no second object restores the same saved values again.
    ScopedVariables(const ScopedVariables&) = delete;
    ScopedVariables& operator=(const ScopedVariables&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class GatewayRoutesTest : public ProgramFolderFixture {
protected:
    static constexpr const char* kDevices = "[Tally Lamp 2.20]\r\n"
                                            "Device=Here,127.0.0.1,No,,,No,\r\n";

    // True when any event-log line contains the text anywhere, not only as a whole line.
    bool logged(MainWindow& bar, const std::string& text) const {
        const auto& lines = bar.eventLog().lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != line.npos; });
    }

    // Answers every request with status 200 and the body Success, which the gateway test expects
    // back in the log.
    LocalHttpServer server{[](const std::string&) { return Answer::page(200, "Success"); }};
};

TEST_F(GatewayRoutesTest, ThePrintedFooterNamesTheVendorsSiteNotTheGateway) {
    // The web host points at the local server, so a footer built from it would show that server's
    // address.
    const ScopedVariables gateway({{"TALLYLAMP_WEB_HOST", server.address()}});
    MainWindow& bar = checked(kDevices);
    bar.action(QStringLiteral("Print Current Device Status"))->trigger();
    // The printed PDF is turned back into laid-out text with pdftotext so its words can be
    // searched.
    const std::string text = commandOutput(
        "pdftotext -layout " + shellQuote(folder.pathOf("Device Status Report.pdf")) + " -");
    EXPECT_NE(text.find("www.grey-heron.example"), std::string::npos) << text;
    EXPECT_EQ(text.find(server.address().substr(7)), std::string::npos) << text;
}

// The gateway's name resolves nowhere but at the proxy, which answers for it.
TEST_F(GatewayRoutesTest, GatewayRequestsGoThroughTheSystemsProxy) {
    // The .invalid host cannot resolve, http_proxy sends requests to the local server instead, and
    // no_proxy names only another domain, so the gateway is not exempted from the proxy.
    const ScopedVariables proxy({{"TALLYLAMP_WEB_HOST", "http://gateway.invalid:8330"},
                                 {"http_proxy", server.address()},
                                 {"no_proxy", "example.net"}});
    MainWindow& bar = checked(kDevices);
    SettingsDialog& dialog = bar.parts().settingsDialog();
    dialog.openSettings();
    bar.settings().smsUser = "ops";
    bar.settings().smsPassword = "p#ss%41+&x";
    bar.settings().smsNum = "+44 111";
    // The SMS test button sends one request to the gateway with the user, password and number just
    // set.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("testSms")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestLines().size() == 1; }, 10000));
    // The request line carries the full URL, the form sent to a proxy. Each #, %, +, & and space
    // in the entries is percent-encoded, so the literal % in the password becomes %25 rather than
    // being read as an escape.
    EXPECT_EQ(server.requestLines()[0],
              "GET http://gateway.invalid:8330/cgi-bin/"
              "userc.pl?11,ops,p%23ss%2541%2B%26x,%2B44%20111,Tally%20Lamp%20Test%20Message "
              "HTTP/1.1");
    // The server's Success body comes back as the logged notification.
    EXPECT_TRUE(QTest::qWaitFor([&] { return logged(bar, "NOTIFICATION: Success."); }, 10000));
    dialog.hide();
}

} // namespace
} // namespace tally::test
