#include "alerts/GatewayRequests.h"

#include "alerts/GatewayNotifier.h"
#include "alerts/NotificationOutcome.h"
#include "alerts/NotificationSender.h"
#include "alerts/VendorWebHost.h"
#include "core/AlertState.h"
#include "core/DeviceList.h"
#include "core/Settings.h"
#include "fakes/DeviceListOf.h"
#include "fakes/FakeEnvironment.h"

#include <gtest/gtest.h>
#include <map>

namespace tally {
namespace {

using test::deviceListOf;

TEST(GatewayRequestsTest, BuildsTheThreeRequestFormsWithFieldsAsTheyAre) {
    EXPECT_EQ(GatewayRequests::email("G", "a@x.example;b@y.example", "body|"),
              "G?10,a@x.example;b@y.example|body|");
    EXPECT_EQ(GatewayRequests::sms("G", "user", "pa ss", "0123", "PC (Failed)%0A"),
              "G?11,user,pa ss,0123,PC (Failed)%0A");
    EXPECT_EQ(GatewayRequests::releaseQuery("G", "330"), "G?42,330");
}

TEST(GatewayRequestsTest, StatusEMailBodyHasFourItemsPerDeviceAndFourBarsPerGap) {
    const DeviceList devices = deviceListOf({"Router,192.168.1.1,Yes,,,No,", DeviceLine::kGapText,
                                             "Mail,mail,Yes,%>10,/srv,No,", "Web,web,Yes,,,No,"});
    AlertState alerts;
    alerts.failedNow = "Router";
    alerts.lowDiskNow = "Mail, Web";
    // Web is named in the low list but has no measurement yet.
    const std::map<std::size_t, std::string> freeSpace{{0, "0"}, {2, "1024"}, {3, "0"}};
    const auto lastFreeSpace = [&freeSpace](std::size_t index) { return freeSpace.at(index); };
    EXPECT_EQ(GatewayRequests::statusEMailBody(devices, alerts, lastFreeSpace),
              "Router|192.168.1.1|Unknown|Failed|||||Mail|mail|Disk Low|OK|Web|web|Unknown|OK|");
}

TEST(GatewayRequestsTest, NamesAreFoundByPlainOccurrenceInTheLists) {
    const DeviceList devices = deviceListOf({"PC,pc,Yes,,,No,", "PC2,pc2,Yes,,,No,"});
    AlertState alerts;
    alerts.failedNow = "PC2";
    EXPECT_EQ(GatewayRequests::statusSmsText(devices, alerts), "PC (Failed)%0APC2 (Failed)%0A");
    EXPECT_EQ(GatewayRequests::statusEMailBody(devices, alerts, {}),
              "PC|pc|Unknown|Failed|PC2|pc2|Unknown|Failed|");
}

TEST(GatewayRequestsTest, StatusSmsTextHasOnePartPerConditionInListOrder) {
    const DeviceList devices = deviceListOf(
        {"A,a,Yes,,,No,", DeviceLine::kGapText, "B,b,Yes,,,No,", "C,c,Yes,,,No,", "D,d,Yes,,,No,"});
    AlertState alerts;
    alerts.failedNow = "C, A";
    alerts.lowDiskNow = "C";
    EXPECT_EQ(GatewayRequests::statusSmsText(devices, alerts),
              "A (Failed)%0AC (Disk Low)%0AC (Failed)%0A");
}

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
    for (const Case& c : cases)
        EXPECT_EQ(GatewayRequests::smsNumbers(c.field), c.numbers) << c.field;
}

TEST(NotificationOutcomeTest, SuccessOnlyWhenTheFirstLineIsExactlySuccess) {
    struct Case {
        bool answered;
        std::string body;
        std::string expected;
    };
    const std::string ok = "NOTIFICATION: Success";
    const std::string failed = "NOTIFICATION: Failed";
    const Case cases[] = {
        {true, "Success", ok},         {true, "Success\nQueued for 0123\n", ok},
        {true, "Success\r\nmore", ok}, {true, " Success", failed},
        {true, "success", failed},     {true, "SUCCESS", failed},
        {true, "Success ", failed},    {true, "", failed},
        {true, "\nSuccess", failed},   {true, "Error: bad password", failed},
        {false, "Success", failed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NotificationOutcome::logMessage(c.answered, c.body), c.expected) << c.body;
}

TEST(NotificationOutcomeTest, TheBarShowsHalfTheProgressWithinItsRange) {
    EXPECT_EQ(NotificationOutcome::progressBarValue(0), -1);
    EXPECT_EQ(NotificationOutcome::progressBarValue(1), 0);
    EXPECT_EQ(NotificationOutcome::progressBarValue(7), 3);
    EXPECT_EQ(NotificationOutcome::progressBarValue(200), 100);
    EXPECT_EQ(NotificationOutcome::progressBarValue(5000), 100);
}

TEST(VendorWebHostTest, TheEnvironmentVariableReplacesTheBuiltInHost) {
    test::FakeEnvironment environment;
    EXPECT_EQ(VendorWebHost::fromEnvironment(environment).address(),
              VendorWebHost::kDefaultAddress);
    environment.variables["TALLYLAMP_WEB_HOST"] = "http://127.0.0.1:8080/";
    const VendorWebHost host = VendorWebHost::fromEnvironment(environment);
    EXPECT_EQ(host.gatewayUrl(), "http://127.0.0.1:8080/cgi-bin/userc.pl");
    EXPECT_EQ(host.downloadPageUrl(), "http://127.0.0.1:8080/cgi-bin/default.pl?00,infotl,");
    EXPECT_EQ(host.siteName(), "127.0.0.1:8080");
}

// Records what the notifier asks of the window.
class RecordingSender : public NotificationSender {
public:
    std::vector<std::string> calls;
    void sendGatewayRequest(const std::string& url) override { calls.push_back(url); }
    void waitUntilNotificationHidden() override { calls.push_back("wait"); }
};

class GatewayNotifierTest : public testing::Test {
protected:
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
    GatewayNotifier notifier{{settings, devices, alerts, {}}, window, "G"};
};

// SMStatus is called once per firing cycle; the table gives the failed list
// of each call and whether that call sends.
TEST_F(GatewayNotifierTest, SendsEachStatusTextOnceAfterSmsConsecRepeats) {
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
        GatewayNotifier fresh{{settings, devices, alerts, {}}, window, "G"};
        settings.smsConsec = c.consec;
        for (std::size_t call = 0; call < c.calls.size(); ++call) {
            alerts.failedNow = c.calls[call].first;
            window.calls.clear();
            fresh.SMStatus();
            EXPECT_EQ(!window.calls.empty(), c.calls[call].second) << c.what << " call " << call;
        }
    }
}

TEST_F(GatewayNotifierTest, SmsGoesToEachNumberOneAfterTheOther) {
    settings.smsConsec = 1;
    alerts.failedNow = "B";
    notifier.SMStatus();
    notifier.SMStatus();
    EXPECT_EQ(window.calls,
              (std::vector<std::string>{"G?11,user,secret,111,B (Failed)%0A", "wait",
                                        "G?11,user,secret,222,B (Failed)%0A", "wait"}));
}

TEST_F(GatewayNotifierTest, EMailStatusDoesNotWait) {
    alerts.failedNow = "A";
    notifier.EMailStatus();
    EXPECT_EQ(window.calls, (std::vector<std::string>{
                                "G?10,admin@x.example|A|a|Unknown|Failed|B|b|Unknown|OK|"}));
}

TEST_F(GatewayNotifierTest, TestButtonsUseTheGivenFieldsAndNoRepeatRule) {
    Settings fields;
    fields.emailAddr = "x@y.example;z@w.example";
    fields.smsNum = "9;";
    fields.smsUser = "u";
    fields.smsPassword = "p";
    notifier.sendTestEMail(fields);
    notifier.sendTestSMS(fields);
    EXPECT_EQ(window.calls,
              (std::vector<std::string>{"G?10,x@y.example;z@w.example|Tally Lamp Test Message",
                                        "G?11,u,p,9,Tally Lamp Test Message", "wait",
                                        "G?11,u,p,,Tally Lamp Test Message", "wait"}));
    EXPECT_EQ(notifier.smsRepeat().lastText(), "");
}

} // namespace
} // namespace tally
