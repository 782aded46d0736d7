/*
 * Tests GatewayNotifier sending SMS and e-mail requests through WindowlessNotifications and
 * NotificationWindow to a local HTTP server, and how each gateway answer is logged. The fixture
 * fills in SMS credentials, two e-mail addresses, a device list with a gap, and an AlertState with
 * Router failed and Mail low on disk. The server's answer defaults to a "Success" page and is
 * swapped under a mutex, since the server answers on its own thread. SMS sends finish before
 * returning with the window hidden, while an e-mail returns at once with the window and its
 * progress bar shown.
 */
#include "ui/NotificationWindow.h"

#include "alerts/GatewayNotifier.h"
#include "core/AlertState.h"
#include "core/DeviceList.h"
#include "core/EventLog.h"
#include "core/Settings.h"
#include "fakes/EventLogMessages.h"
#include "fakes/FakeClock.h"
#include "fakes/LocalHttpServer.h"
#include "platform/linux/QtHttpClient.h"
#include "platform/linux/QtPercentEncoder.h"
#include "ui/QtUiWait.h"

#include <gtest/gtest.h>
#include <mutex>

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

namespace tally {
namespace {

using Answer = test::LocalHttpServer::Answer;
using test::messagesOf;

class NotificationWindowTest : public testing::Test {
protected:
    NotificationWindowTest() {
        // Long enough for a loaded machine; a late answer would otherwise be
        // counted against the next case.
        http.setTimeoutMs(5000);
        settings.smsUser = "user";
        settings.smsPassword = "p w";
        settings.emailAddr = "ops@x.example;boss@y.example";
        settings.smsConsec = 1;
        // The gap sits at index 1, so Mail is at index 2, the index marked below.
        devices.append(DeviceLine("Router,192.168.1.1,Yes,,,No,"));
        devices.append(DeviceLine::gap());
        devices.append(DeviceLine("Mail,mail,Yes,%>10,/srv,No,"));
        alerts.failedNow = "Router";
        alerts.lowDiskNow = "Mail";
        alerts.failedDevices.mark(0, "Router");
        alerts.lowDiskDevices.mark(2, "Mail");
    }

    // What the server received, escapes decoded, against the request texts.
    std::vector<std::string> received() const { return server.decodedTargets(); }
    // Decodes the expected target the way received() decodes the real ones, so both sides compare
    // as plain text.
    static std::string gatewayTarget(const std::string& query) {
        return test::LocalHttpServer::decode("/cgi-bin/userc.pl?" + query);
    }

    // The server thread asks while a case may be replacing the answer.
    void setAnswer(std::function<Answer(const std::string&)> next) {
        // Held while swapping, so the server thread never calls a half-assigned function.
        std::lock_guard lock(answerMutex);
        answer = std::move(next);
    }

    std::mutex answerMutex;
    std::function<Answer(const std::string&)> answer = [](const std::string&) {
        return Answer::page(200, "Success\n");
    };
    // Each request reads `answer` under the same lock that setAnswer takes.
    test::LocalHttpServer server{[this](const std::string& target) {
        std::lock_guard lock(answerMutex);
        return answer(target);
    }};
    QtHttpClient http;
    QtPercentEncoder percent;
    test::FakeClock clock;
    EventLog log{clock};
    WindowlessNotifications queue{http, log, QtUiWait::make({})};
    NotificationWindow window{queue, QtUiWait::make({})};
    Settings settings;
    DeviceList devices;
    AlertState alerts;
    GatewayNotifier notifier{{settings, devices, alerts, [](std::size_t) { return "1"; }},
                             window,
                             percent,
                             server.address() + "/cgi-bin/userc.pl"};
};

TEST_F(NotificationWindowTest, SmsGoesToEveryNumberOneAfterTheOtherByteForByte) {
    // The trailing ";" leaves an empty third number, which still gets its own request with an
    // empty number field.
    settings.smsNum = "0111;0222;";
    notifier.sendStatusSms(); // first sight of the text: nothing is sent
    EXPECT_TRUE(server.requestLines().empty());
    notifier.sendStatusSms();

    // "%0A" separates the devices; spaces stay spaces after decoding.
    const std::string text = "Router (Failed)%0AMail (Disk Low)%0A";
    EXPECT_EQ(received(), (std::vector<std::string>{
                              gatewayTarget("11,user,p w,0111," + text),
                              gatewayTarget("11,user,p w,0222," + text),
                              gatewayTarget("11,user,p w,," + text),
                          }));
    // On the wire spaces go as %20, while the commas between fields stay literal.
    EXPECT_EQ(server.requestLines()[0],
              "GET /cgi-bin/userc.pl?11,user,p%20w,0111,Router%20(Failed)%0AMail%20(Disk%20Low)%0A "
              "HTTP/1.1");
    // One log line per request, and the SMS send leaves the window hidden.
    EXPECT_EQ(messagesOf(log), std::vector<std::string>(3, "NOTIFICATION: Success."));
    EXPECT_FALSE(window.isVisible());
}

// The query of a request line, split at its "," separators and each field
// decoded as a common gateway decodes a form: "+" is a space, "%HH" a byte.
std::vector<std::string> decodedFields(const std::string& requestLine) {
    const std::string target = test::LocalHttpServer::targetOf(requestLine);
    // The query starts after the first "?"; without one, npos + 1 wraps to 0 and the whole target
    // is taken.
    const QByteArray query = QByteArray::fromStdString(target.substr(target.find('?') + 1));
    std::vector<std::string> fields;
    for (QByteArray field : query.split(',')) {
        // Plus signs become spaces before percent decoding, so a "+" typed by the user arrives
        // only if it was sent encoded.
        field.replace('+', ' ');
        fields.push_back(QByteArray::fromPercentEncoding(field).toStdString());
    }
    return fields;
}

// The device name, password and number hold "#", "%", "+", "&", spaces and non-ASCII bytes, and
// each must come through decoded exactly as typed.
TEST_F(NotificationWindowTest, FieldTextsArriveExactlyAsTyped) {
    const std::string name = "PC#1 B\xC3\xBCro";
    devices = DeviceList();
    devices.append(DeviceLine(name + ",pc1,Yes,,,No,"));
    alerts.failedNow = name;
    alerts.lowDiskNow.clear();
    alerts.failedDevices.clear();
    alerts.failedDevices.mark(0, name);
    alerts.lowDiskDevices.clear();
    settings.smsPassword = "p#ss%41+&x";
    settings.smsNum = "+44 111";
    settings.emailAddr = "ops+alerts@x.example";
    // As in the first test, the first SMS call sends nothing, so two requests reach the server:
    // one SMS and one e-mail.
    notifier.sendStatusSms();
    notifier.sendStatusSms();
    notifier.sendStatusEmail();
    // The e-mail does not block, so the test waits until both outcomes are logged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.lines().size() == 2; }, 15000));

    const std::vector<std::string> lines = server.requestLines();
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(decodedFields(lines[0]), (std::vector<std::string>{"11", "user", "p#ss%41+&x",
                                                                 "+44 111", name + " (Failed)\n"}))
        << lines[0];
    // An e-mail request has one field: the addresses, then the name, address and two state fields
    // of each device, separated by "|".
    EXPECT_EQ(
        decodedFields(lines[1]),
        (std::vector<std::string>{"10", "ops+alerts@x.example|" + name + "|pc1|Unknown|Failed|"}))
        << lines[1];
    EXPECT_EQ(messagesOf(log), std::vector<std::string>(2, "NOTIFICATION: Success."));
}

TEST_F(NotificationWindowTest, EMailDoesNotWaitAndARequestMadeMeanwhileIsNotLost) {
    settings.smsNum = "";
    // The e-mail returns while its request is still pending: the window is up and nothing is
    // logged yet.
    notifier.sendStatusEmail();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Notification"));
    EXPECT_TRUE(log.lines().empty());
    // The test SMS made while the e-mail is pending is still sent after it, and this call returns
    // only once both are done.
    notifier.sendTestSms(settings);

    // The gap between the devices appears as empty fields.
    EXPECT_EQ(received(), (std::vector<std::string>{
                              gatewayTarget("10,ops@x.example;boss@y.example|Router|192.168.1.1|"
                                            "Unknown|Failed|||||Mail|mail|Disk Low|OK|"),
                              gatewayTarget("11,user,p w,,Tally Lamp Test Message"),
                          }));
    EXPECT_EQ(messagesOf(log), std::vector<std::string>(2, "NOTIFICATION: Success."));
    EXPECT_FALSE(window.isVisible());
    // Hiding resets the progress bar to 0.
    EXPECT_EQ(window.progressBar()->value(), 0);
}

// Success is read only from a page whose first line is exactly "Success"; further lines are fine.
// A leading space, capitals, an empty page or a 404 all fail, and a redirect is followed and
// judged by the page it leads to.
TEST_F(NotificationWindowTest, OnlyAFirstLineOfExactlySuccessCountsAsSuccess) {
    struct Case {
        const char* name;
        Answer answer;
        const char* logged;
    };
    // clang-format off
    const Case cases[] = {
        {"more lines after Success", Answer::page(200, "Success\nQueued\nmore"), "NOTIFICATION: Success."},
        {"exactly Success", Answer::page(200, "Success"), "NOTIFICATION: Success."},
        {"a leading space", Answer::page(200, " Success"), "NOTIFICATION: Failed."},
        {"capitals", Answer::page(200, "SUCCESS"), "NOTIFICATION: Failed."},
        {"an empty page", Answer::page(200, ""), "NOTIFICATION: Failed."},
        {"an error status", Answer::page(404, "Success"), "NOTIFICATION: Failed."},
        {"a redirect to a success page", Answer::redirect("/cgi-bin/done"), "NOTIFICATION: Success."},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // By value: a late request may reach the server after this case has ended.
        setAnswer([answer = c.answer](const std::string& target) {
            // "/cgi-bin/done" is the redirect's destination and always answers Success.
            return target == "/cgi-bin/done" ? Answer::page(200, "Success") : answer;
        });
        // The log count before the send shows when this case's outcome has arrived.
        const std::size_t before = log.lines().size();
        notifier.sendTestEMail(settings);
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.lines().size() > before; }, 15000));
        EXPECT_EQ(messagesOf(log).back(), c.logged);
        // Once the answer is in, the bar shows 100 and the hide timer runs, before the window
        // goes.
        EXPECT_EQ(window.progressBar()->value(), 100);
        EXPECT_TRUE(window.hideTimer().isActive());
    }
    // The window hides itself after the last case, and its bar goes back to 0.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 15000));
    EXPECT_EQ(window.progressBar()->value(), 0);
}

// With a silent gateway each request fails at the 5-second timeout, and the loop still tries the
// second number; the two together stay under 15 seconds.
TEST_F(NotificationWindowTest, AGatewayThatNeverAnswersFailsAndTheSmsLoopGoesOn) {
    setAnswer([](const std::string&) { return Answer::silence(); });
    settings.smsNum = "1;2";
    QElapsedTimer elapsed;
    elapsed.start();
    notifier.sendTestSms(settings);
    EXPECT_LT(elapsed.elapsed(), 15'000);
    EXPECT_EQ(server.requestLines().size(), 2U);
    EXPECT_EQ(messagesOf(log), std::vector<std::string>(2, "NOTIFICATION: Failed."));
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace tally
