/*
 * Tests how device state becomes gateway requests and how the gateway's answers are read.
 * GatewayRequests builds the e-mail, SMS and release-query strings and the status texts from a
 * DeviceList and an AlertState. NotificationOutcome reads the answer, and GatewayAddress and
 * VendorWebSite build URLs. GatewayNotifier sends through a NotificationSender, which the tests
 * replace with a RecordingSender that logs each request URL and each wait in order. Verdicts in
 * the status texts come from the per-index marks, failedDevices and lowDiskDevices, not from
 * searching the comma lists for a name.
 */
#include "alerts/GatewayRequests.h"

#include "alerts/GatewayAddress.h"
#include "alerts/GatewayNotifier.h"
#include "alerts/NotificationOutcome.h"
#include "alerts/NotificationSender.h"
#include "alerts/VendorWebSite.h"
#include "core/AlertState.h"
#include "core/DeviceList.h"
#include "core/Settings.h"
#include "fakes/DeviceListOf.h"
#include "fakes/FakeEnvironment.h"
#include "fakes/MarksOf.h"
#include "platform/linux/QtPercentEncoder.h"

#include <gtest/gtest.h>
#include <map>

namespace tally {
namespace {

using test::deviceListOf;

// One encoder shared by every test; the builders take it as a parameter, so the escaping checked
// here is QtPercentEncoder's.
const QtPercentEncoder kPercent;

// Each request is the gateway prefix, "?", a request code (10 e-mail, 11 SMS, 42 release query)
// and comma-separated fields. In the SMS text the space becomes %20 but the existing "%0A" is
// carried through unchanged.
TEST(GatewayRequestsTest, BuildsTheThreeRequestForms) {
    EXPECT_EQ(GatewayRequests::email(kPercent, "G", "a@x.example;b@y.example", "body|"),
              "G?10,a@x.example;b@y.example|body|");
    EXPECT_EQ(GatewayRequests::sms(kPercent, "G", "user", "pass", "0123", "PC (Failed)%0A"),
              "G?11,user,pass,0123,PC%20(Failed)%0A");
    EXPECT_EQ(GatewayRequests::releaseQuery("G", "330"), "G?42,330");
}

// Each kind of character a field can hold, as the request carries it.
TEST(GatewayRequestsTest, FieldTextsAreEscapedWhereAQueryCannotCarryThem) {
    struct Case {
        const char* what;
        std::string typed;
        std::string field;    // user, password, number, addresses, e-mail body
        std::string smsField; // the SMS text
    };
    // queryText escapes every percent sign, so "p%41" becomes "p%2541". smsQueryText escapes it
    // too but keeps a "%0A" line break as it is, as the last row shows. "|" and ";" stay unescaped
    // because they separate e-mail items and addresses inside a field, while "," "&" "+" "#" and
    // space would break the query.
    const Case cases[] = {
        {"letters, digits, unreserved", "Az09-._~", "Az09-._~", "Az09-._~"},
        {"harmless delimiters", "a@b.example;c!$'()*=:/?", "a@b.example;c!$'()*=:/?",
         "a@b.example;c!$'()*=:/?"},
        {"e-mail item separator", "a|b", "a|b", "a|b"},
        {"fragment mark", "PC#1", "PC%231", "PC%231"},
        {"percent sign", "p%41", "p%2541", "p%2541"},
        {"plus", "+44", "%2B44", "%2B44"},
        {"ampersand", "a&b", "a%26b", "a%26b"},
        {"field separator", "a,b", "a%2Cb", "a%2Cb"},
        {"space", "a b", "a%20b", "a%20b"},
        {"control bytes", std::string("a\tb\x7F\n", 5), "a%09b%7F%0A", "a%09b%7F%0A"},
        {"8-bit bytes (UTF-8 and not)", "B\xC3\xBCro\xE9", "B%C3%BCro%E9", "B%C3%BCro%E9"},
        {"other characters URLs cannot hold", "\"<>\\^`{}", "%22%3C%3E%5C%5E%60%7B%7D",
         "%22%3C%3E%5C%5E%60%7B%7D"},
        {"SMS line break", "A (Failed)%0AB", "A%20(Failed)%250AB", "A%20(Failed)%0AB"},
    };
    // SCOPED_TRACE names the failing case, since every case runs in the one test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GatewayRequests::queryText(kPercent, c.typed), c.field);
        EXPECT_EQ(GatewayRequests::smsQueryText(kPercent, c.typed), c.smsField);
    }
    // User, password and number go through queryText and the text through smsQueryText, so the
    // password's "%41" becomes "%2541" while the text's "%0A" survives.
    EXPECT_EQ(
        GatewayRequests::sms(kPercent, "G", "u s", "p#ss%41+&x", "+44 111", "PC#1 (Failed)%0A"),
        "G?11,u%20s,p%23ss%2541%2B%26x,%2B44%20111,PC%231%20(Failed)%0A");
    // The address's "+" is escaped so it is not read as a space, and the body's bars are kept as
    // item separators.
    EXPECT_EQ(GatewayRequests::email(kPercent, "G", "a+b@x.example", "PC#1|pc|Unknown|OK|"),
              "G?10,a%2Bb@x.example|PC%231|pc|Unknown|OK|");
}

// Each device gives name|address|disk|ping| and the gap gives four bare bars. Only a device marked
// low whose last free-space reading is not "0" gets "Disk Low": Mail with "1024" does. Web, marked
// but reading "0", shows "Unknown", like the unmarked Router.
TEST(GatewayRequestsTest, StatusEMailBodyHasFourItemsPerDeviceAndFourBarsPerGap) {
    const DeviceList devices = deviceListOf({"Router,192.168.1.1,Yes,,,No,", DeviceLine::kGapText,
                                             "Mail,mail,Yes,%>10,/srv,No,", "Web,web,Yes,,,No,"});
    AlertState alerts;
    alerts.failedNow = "Router";
    alerts.lowDiskNow = "Mail, Web";
    // marksOf builds the marks from the comma list, standing in for what the check cycle would
    // leave.
    alerts.failedDevices = test::marksOf(devices, alerts.failedNow);
    alerts.lowDiskDevices = test::marksOf(devices, alerts.lowDiskNow);
    // Web is named in the low list but has no measurement yet.
    const std::map<std::size_t, std::string> freeSpace{{0, "0"}, {2, "1024"}, {3, "0"}};
    const auto lastFreeSpace = [&freeSpace](std::size_t index) { return freeSpace.at(index); };
    EXPECT_EQ(GatewayRequests::statusEMailBody(devices, alerts, lastFreeSpace),
              "Router|192.168.1.1|Unknown|Failed|||||Mail|mail|Disk Low|OK|Web|web|Unknown|OK|");
}

// "PC" is a substring of "PC2", yet only the mark at index 1 decides, so PC stays OK.
TEST(GatewayRequestsTest, NamesAreMatchedWholeNotByOccurrenceInTheLists) {
    const DeviceList devices = deviceListOf({"PC,pc,Yes,,,No,", "PC2,pc2,Yes,,,No,"});
    AlertState alerts;
    alerts.failedNow = "PC2";
    alerts.failedDevices.mark(1, "PC2");
    EXPECT_EQ(GatewayRequests::statusSmsText(devices, alerts), "PC2 (Failed)%0A");
    EXPECT_EQ(GatewayRequests::statusEMailBody(devices, alerts, {}),
              "PC|pc|Unknown|OK|PC2|pc2|Unknown|Failed|");
}

// Parts follow the device list order, not the order of failedNow ("C, A" still puts A first). For
// one device the disk part comes before the failed part, and the gap adds nothing.
TEST(GatewayRequestsTest, StatusSmsTextHasOnePartPerConditionInListOrder) {
    const DeviceList devices = deviceListOf(
        {"A,a,Yes,,,No,", DeviceLine::kGapText, "B,b,Yes,,,No,", "C,c,Yes,,,No,", "D,d,Yes,,,No,"});
    AlertState alerts;
    alerts.failedNow = "C, A";
    alerts.lowDiskNow = "C";
    alerts.failedDevices = test::marksOf(devices, alerts.failedNow);
    alerts.lowDiskDevices = test::marksOf(devices, alerts.lowDiskNow);
    EXPECT_EQ(GatewayRequests::statusSmsText(devices, alerts),
              "A (Failed)%0AC (Disk Low)%0AC (Failed)%0A");
}

// The failed parent's message says how many devices behind it are
// unreachable: in the e-mail after the rows' closing bar, in the SMS as parts.
TEST(GatewayRequestsTest, BehindLinesFollowTheDevicesInBothTexts) {
    // Both devices are marked as failed.
    const DeviceList devices = deviceListOf({"Router,r,Yes,,,No,", "Gw,g,Yes,,,No,"});
    AlertState alerts;
    alerts.failedNow = "Router, Gw";
    alerts.failedDevices = test::marksOf(devices, alerts.failedNow);
    const std::string behind =
        "3 device(s) behind Router unreachable.\n1 device(s) behind Gw unreachable.";
    // In the SMS each behind line becomes a part ending in %0A. The e-mail body appends the behind
    // text raw after the last bar, and email() then escapes its newline to %0A and its spaces to
    // %20.
    EXPECT_EQ(GatewayRequests::statusSmsText(devices, alerts, behind),
              "Router (Failed)%0AGw (Failed)%0A3 device(s) behind Router unreachable.%0A"
              "1 device(s) behind Gw unreachable.%0A");
    const std::string body = GatewayRequests::statusEMailBody(devices, alerts, {}, behind);
    EXPECT_EQ(body, "Router|r|Unknown|Failed|Gw|g|Unknown|Failed|" + behind);
    EXPECT_EQ(GatewayRequests::email(kPercent, "G", "a@x.example", body),
              "G?10,a@x.example|Router|r|Unknown|Failed|Gw|g|Unknown|Failed|3%20device(s)"
              "%20behind%20Router%20unreachable.%0A1%20device(s)%20behind%20Gw%20unreachable.");
}

// smsNumbers splits on ";" and keeps empty entries, so "" gives one empty number and "0123;" a
// trailing empty one.
TEST(GatewayRequestsTest, SmsNumbersAreTheSemicolonSeparatedEntries) {
    struct Case {
        std::string field;
        std::vector<std::string> numbers;
    };
    const Case cases[] = {
        {"", {""}},
        {"0123", {"0123"}},
        {"0123;0456;0789", {"0123", "0456", "0789"}},
        {"0123;", {"0123", ""}},
        {";0456", {"", "0456"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(GatewayRequests::smsNumbers(c.field), c.numbers);
    }
}

// The answer counts as a success only when the gateway answered and the first line, ended by "\n"
// or "\r\n", is exactly "Success". Any change of case, a surrounding space or a leading newline
// fails, and an unanswered request fails whatever its body.
TEST(NotificationOutcomeTest, SuccessOnlyWhenTheFirstLineIsExactlySuccess) {
    struct Case {
        bool answered;
        std::string body;
        std::string expected;
    };
    const std::string ok = "NOTIFICATION: Success";
    const std::string failed = "NOTIFICATION: Failed";
    // clang-format off
    const Case cases[] = {
        {true, "Success", ok},
        {true, "Success\nQueued for 0123\n", ok},
        {true, "Success\r\nmore", ok},
        {true, " Success", failed},
        {true, "success", failed},
        {true, "SUCCESS", failed},
        {true, "Success ", failed},
        {true, "", failed},
        {true, "\nSuccess", failed},
        {true, "Error: bad password", failed},
        {false, "Success", failed},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(NotificationOutcome::logMessage(c.answered, c.body), c.expected);
    }
}

// 0 gives -1 and the other points fit half the progress, rounded down and capped at 100: 7 gives
// 3, 200 and 5000 give 100.
TEST(NotificationOutcomeTest, TheBarShowsHalfTheProgressWithinItsRange) {
    EXPECT_EQ(NotificationOutcome::progressBarValue(0), -1);
    EXPECT_EQ(NotificationOutcome::progressBarValue(1), 0);
    EXPECT_EQ(NotificationOutcome::progressBarValue(7), 3);
    EXPECT_EQ(NotificationOutcome::progressBarValue(200), 100);
    EXPECT_EQ(NotificationOutcome::progressBarValue(5000), 100);
}

// With the variable unset or empty the local address on port 8330 is used. A set value has its
// trailing slashes dropped before "/cgi-bin/userc.pl" is appended.
TEST(GatewayAddressTest, TheLocalGatewayUnlessTheEnvironmentNamesAnother) {
    test::FakeEnvironment environment;
    EXPECT_EQ(GatewayAddress::fromEnvironment(environment).requestUrl(),
              "http://127.0.0.1:8330/cgi-bin/userc.pl");
    environment.variables["TALLYLAMP_WEB_HOST"] = "";
    EXPECT_EQ(GatewayAddress::fromEnvironment(environment).address(), "http://127.0.0.1:8330");
    environment.variables["TALLYLAMP_WEB_HOST"] = "http://gateway.example.org:8080//";
    EXPECT_EQ(GatewayAddress::fromEnvironment(environment).requestUrl(),
              "http://gateway.example.org:8080/cgi-bin/userc.pl");
}

// The default site and a given base both get "cgi-bin/default.pl" plus the query, with the base's
// trailing slash not doubled.
TEST(VendorWebSiteTest, PagesAndTheSiteNameAreTheVendorsWhereverTheGatewayIs) {
    const VendorWebSite site;
    EXPECT_EQ(site.downloadPageUrl(),
              "https://www.grey-heron.example/cgi-bin/default.pl?00,infotl,");
    EXPECT_EQ(site.siteName(), "www.grey-heron.example");
    EXPECT_EQ(VendorWebSite("http://127.0.0.1:8080/").pageUrl("?01,help,"),
              "http://127.0.0.1:8080/cgi-bin/default.pl?01,help,");
}

// Records what the notifier asks of the window.
class RecordingSender : public NotificationSender {
public:
    // Each request URL and each "wait" in the order the notifier asked for them.
    std::vector<std::string> calls;
    void sendGatewayRequest(const std::string& url) override { calls.push_back(url); }
    void waitUntilNotificationHidden() override { calls.push_back("wait"); }
};

class GatewayNotifierTest : public testing::Test {
protected:
    // The tests change settings and alerts after the notifier exists and expect it to see the
    // changes. The members are therefore declared before the notifier, so they are built before
    // it.
    GatewayNotifierTest() {
        settings.smsNum = "111;222";
        settings.smsUser = "user";
        settings.smsPassword = "secret";
        settings.emailAddr = "admin@x.example";
        devices = deviceListOf({"A,a,Yes,,,No,", "B,b,Yes,,,No,"});
    }

    Settings settings;
    DeviceList devices;
    AlertState alerts;
    RecordingSender window;
    GatewayNotifier notifier{{settings, devices, alerts, {}}, window, kPercent, "G"};
};

// sendStatusSms is called once per firing cycle; the table gives the failed list
// of each call and whether that call sends.
TEST_F(GatewayNotifierTest, SendsEachStatusTextOnceAfterSmsConsecRepeats) {
    // A text is sent once it has been seen smsConsec more times in a row, and not again while it
    // stays the same. With consec 1, A, A sends on the second call; a change, as from A to "A, B",
    // starts the count again.
    struct Case {
        const char* what;
        int consec;
        std::vector<std::pair<std::string, bool>> calls;
    };
    const Case cases[] = {
        {"consec 1", 1, {{"A", false}, {"A", true}, {"A", false}, {"A", false}}},
        {"consec 2", 2, {{"A", false}, {"A", false}, {"A", true}, {"A", false}}},
        {"text changes",
         1,
         {{"A", false}, {"A, B", false}, {"A, B", true}, {"A", false}, {"A", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh notifier per case, so the repeat count of one case does not carry into the next;
        // window, settings and alerts are shared.
        GatewayNotifier fresh{{settings, devices, alerts, {}}, window, kPercent, "G"};
        settings.smsConsec = c.consec;
        for (std::size_t call = 0; call < c.calls.size(); ++call) {
            alerts.failedNow = c.calls[call].first;
            alerts.failedDevices = test::marksOf(devices, alerts.failedNow);
            // Cleared before each call, so a non-empty list means that call sent.
            window.calls.clear();
            fresh.sendStatusSms();
            EXPECT_EQ(!window.calls.empty(), c.calls[call].second) << "call " << call;
        }
    }
}

// With consec 1 the first call only notes the text and the second sends, once to each number, with
// a wait after each.
TEST_F(GatewayNotifierTest, SmsGoesToEachNumberOneAfterTheOther) {
    settings.smsConsec = 1;
    alerts.failedNow = "B";
    alerts.failedDevices.mark(1, "B");
    notifier.sendStatusSms();
    notifier.sendStatusSms();
    EXPECT_EQ(window.calls,
              (std::vector<std::string>{"G?11,user,secret,111,B%20(Failed)%0A", "wait",
                                        "G?11,user,secret,222,B%20(Failed)%0A", "wait"}));
}

// The e-mail is one request with no wait, and its body lists every device, the failed one and the
// one still OK.
TEST_F(GatewayNotifierTest, EMailStatusDoesNotWait) {
    alerts.failedNow = "A";
    alerts.failedDevices.mark(0, "A");
    notifier.sendStatusEmail();
    EXPECT_EQ(window.calls, (std::vector<std::string>{
                                "G?10,admin@x.example|A|a|Unknown|Failed|B|b|Unknown|OK|"}));
}

// The test buttons use the given fields, not the settings, and send at once. "9;" gives two
// numbers, the second empty. The repeat rule's last text stays empty, so a test message does not
// count towards a status SMS.
TEST_F(GatewayNotifierTest, TestButtonsUseTheGivenFieldsAndNoRepeatRule) {
    Settings fields;
    fields.emailAddr = "x@y.example;z@w.example";
    fields.smsNum = "9;";
    fields.smsUser = "u";
    fields.smsPassword = "p";
    notifier.sendTestEMail(fields);
    notifier.sendTestSms(fields);
    EXPECT_EQ(window.calls, (std::vector<std::string>{
                                "G?10,x@y.example;z@w.example|Tally%20Lamp%20Test%20Message",
                                "G?11,u,p,9,Tally%20Lamp%20Test%20Message", "wait",
                                "G?11,u,p,,Tally%20Lamp%20Test%20Message", "wait"}));
    EXPECT_EQ(notifier.smsRepeat().lastText(), "");
}

} // namespace
} // namespace tally
