/*
 * Unit tests for three models behind the settings and help UI, run against fakes rather than
 * widgets. They cover SettingsModel's labels, control tables, text filtering, password refusal and
 * test buttons; VendorPages' link opening; and the fixed VersionHistory text. SettingsModelFixture
 * builds the model over a SettingsFileHarness, whose ui fake records every question and warning.
 * PagesFixture wires VendorPages to a fake browser, a Qt percent encoder, a recording ui, an event
 * log and a host that records its own calls.
 */
#include "fakes/FakeBrowserOpener.h"
#include "fakes/RecordingDialogHost.h"
#include "fakes/SettingsFileHarness.h"
#include "platform/linux/QtPercentEncoder.h"
#include "ui/models/SettingsModel.h"
#include "ui/models/VendorPages.h"
#include "ui/models/VersionHistory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace tally {
namespace {

using test::FakeBrowserOpener;
using test::RecordingDialogHost;
using test::SettingsFileHarness;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct SettingsModelFixture : ::testing::Test {
    SettingsFileHarness harness;
    RecordingDialogHost host{harness.ui.calls};
    // The harness ui is passed twice, so it fills two of the model's roles.
    SettingsModel model{harness.settings, harness.file, harness.ui, harness.ui, harness.log, host};
};

// An interval position counts tens of seconds: 3 gives 30 and 55 gives 550. A threshold position
// is a ping count, singular only for 1.
TEST(SettingsModelLabels, TrackBarLabels) {
    const std::vector<std::pair<int, std::string>> intervals = {
        {3, "30 seconds"}, {6, "60 seconds"}, {55, "550 seconds"}};
    for (const auto& [position, label] : intervals)
        EXPECT_EQ(SettingsModel::intervalLabel(position), label);
    const std::vector<std::pair<int, std::string>> thresholds = {
        {1, "1 ping"}, {2, "2 pings"}, {6, "6 pings"}};
    for (const auto& [position, label] : thresholds)
        EXPECT_EQ(SettingsModel::thresholdLabel(position), label);
}

// The dialog builds each control from its id: every id must lead to the
// control that carries it, and every control must have an id of its own.
TEST(SettingsModelControls, EachIdLeadsToItsControl) {
    // Looking up an id must return the very table entry, at the same address, not an equal copy.
    const auto& checks = SettingsModel::checkControls();
    for (const auto& control : checks) {
        SCOPED_TRACE(control.caption);
        EXPECT_EQ(&SettingsModel::checkControl(control.id), &control);
    }
    // The entry count must equal SmsOnFailure's value plus one, so together with the loop above
    // the ids span exactly that many distinct values.
    EXPECT_EQ(checks.size(), static_cast<std::size_t>(SettingsModel::Check::SmsOnFailure) + 1);
    const auto& texts = SettingsModel::textControls();
    for (const auto& control : texts) {
        SCOPED_TRACE(control.caption);
        EXPECT_EQ(&SettingsModel::textControl(control.id), &control);
    }
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(SettingsModel::Text::SmsNumbers) + 1);
}

TEST_F(SettingsModelFixture, TextFieldsFilterAndMarkAsTheirKindSays) {
    struct Case {
        SettingsModel::Text field;
        std::string typed;
        std::string stored;
        bool marks;
    };
    // Message and SMS fields drop characters such as the colon, quote, comma, star and pipe:
    // "Down: \"a\",b*c|d" is kept as "Down abcd". Run file and run parameter keep their text and
    // leave the changed mark off. The sound path keeps its comma and does set the mark.
    const std::vector<Case> cases = {
        {SettingsModel::Text::OffLineMessage, "Down: \"a\",b*c|d %devices%", "Down abcd %devices%",
         true},
        {SettingsModel::Text::EMailAddresses, "a@b.c;d@e.f", "a@b.c;d@e.f", true},
        {SettingsModel::Text::SmsNumbers, "+44 1,2", "+44 12", true},
        {SettingsModel::Text::RunFile, "/opt/run me,now.sh", "/opt/run me,now.sh", false},
        {SettingsModel::Text::RunParameter, "-x:1", "-x:1", false},
        {SettingsModel::Text::FailureSound, "/snd/a,b.wav", "/snd/a,b.wav", true},
    };
    for (const Case& c : cases) {
        const auto& control = SettingsModel::textControl(c.field);
        SCOPED_TRACE(control.caption);
        harness.ui.calls.clear();
        // ok() clears the changed mark, which the next line asserts, so each case's marks check
        // sees only its own edit.
        model.ok();
        ASSERT_FALSE(model.changed());
        EXPECT_EQ(model.editText(control, c.typed), c.stored);
        // member is a pointer to the settings field the control edits, so the stored value is read
        // straight from the settings.
        EXPECT_EQ(harness.settings.*control.member, c.stored);
        EXPECT_EQ(model.changed(), c.marks);
    }
}

TEST_F(SettingsModelFixture, AudioChoiceIsExclusive) {
    model.chooseAudio(AudioAlert::Constant);
    EXPECT_EQ(harness.settings.audAlert, AudioAlert::Constant);
    // Choosing the same option again keeps it chosen instead of toggling it off.
    model.chooseAudio(AudioAlert::Constant);
    EXPECT_EQ(harness.settings.audAlert, AudioAlert::Constant);
    EXPECT_TRUE(model.changed());
}

TEST_F(SettingsModelFixture, PasswordTheFileCannotGiveBackIsRefused) {
    struct Case {
        std::string typed;
        bool storable;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"Secret42", true},
        {"a;b@c[d]_`", true},
        {"pizza", false},
        {"two words", false},
        {"caf\xE9", false},
        {"", true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A known value is set each round so that a refusal can be seen leaving it untouched.
        harness.settings.smsPassword = "previous";
        harness.ui.calls.clear();
        model.editPassword(c.typed);
        // A refused password makes OK refuse, keeps the previous value and adds one warning.
        // Storable ones, including the empty string, raise no warning.
        EXPECT_EQ(model.refusesOk(), !c.storable);
        EXPECT_EQ(harness.settings.smsPassword, c.storable ? c.typed : "previous");
        if (c.storable)
            EXPECT_THAT(harness.ui.calls, IsEmpty());
        else
            EXPECT_THAT(harness.ui.calls, ElementsAre(std::string("warning: ") +
                                                      SettingsModel::kPasswordRefusedText));
    }
}

// Both buttons warn while no sender is wired. Once wired, each callback runs once (1 + 10 = 11)
// and no further warnings are added.
TEST_F(SettingsModelFixture, TestButtonsSayWhenNoGatewayIsWired) {
    model.testEMail();
    model.testSms();
    int sent = 0;
    model.setSendTestEMail([&] { ++sent; });
    model.setSendTestSms([&] { sent += 10; });
    model.testEMail();
    model.testSms();
    EXPECT_EQ(sent, 11);
    EXPECT_THAT(harness.ui.calls,
                ElementsAre(std::string("warning: ") + SettingsModel::kEMailTestUnavailableText,
                            std::string("warning: ") + SettingsModel::kSmsTestUnavailableText));
}

struct PagesFixture : ::testing::Test {
    std::vector<std::string> calls;
    test::RecordingUi ui;
    test::FakeClock clock;
    EventLog log{clock};
    RecordingDialogHost host{calls};
    FakeBrowserOpener browser;
    QtPercentEncoder percent;
    // The base address here is the start of every page address expected below.
    VendorPages pages{VendorWebSite{"http://tally.example/"}, browser, percent, ui, log, host};
};

TEST_F(PagesFixture, VendorPagesOpenTheirAddressesOrWarn) {
    struct Case {
        std::function<void()> open;
        std::string address;
        std::string warning;
    };
    const std::string noBrowser =
        "warning: Unable to detect a suitable web browser!\n\r\n\rPlease visit tally.example "
        "from your default web browser.";
    // openOnlineHelp(true) has no warning text, so it stays silent even when the browser fails. In
    // the help file path the space is percent-encoded as %20.
    const std::vector<Case> cases = {
        {[&] { pages.openOnlineHelp(false); }, "http://tally.example/cgi-bin/default.pl?01,help,",
         noBrowser},
        {[&] { pages.openOnlineHelp(true); }, "http://tally.example/cgi-bin/default.pl?01,help,",
         ""},
        {[&] { pages.openSignup(); }, "http://tally.example/cgi-bin/default.pl?00,signup,",
         "warning: Unable to start web browser!"},
        {[&] { pages.openMoreSkins(); }, "http://tally.example/cgi-bin/default.pl?00,infoTLskins,",
         "warning: Unable to start web browser!"},
        {[&] { pages.openHelpFile("/opt/tally lamp/"); },
         "file:///opt/tally%20lamp/help/index.html", "warning: Unable to start web browser!"},
    };
    // Every case runs twice, first with the fake browser available and then without it, and the
    // browser is asked to open the address both times.
    for (const bool available : {true, false}) {
        browser.available = available;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.address);
            browser.opened.clear();
            ui.calls.clear();
            c.open();
            EXPECT_THAT(browser.opened, ElementsAre(c.address));
            if (available || c.warning.empty())
                EXPECT_THAT(ui.calls, IsEmpty());
            else
                EXPECT_THAT(ui.calls, ElementsAre(c.warning));
        }
    }
    // The host records one wait notice per online-help case with the flag false, one in each of
    // the two runs, and after all ten opens the log holds two lines.
    EXPECT_THAT(calls, ElementsAre("wait while checking", "wait while checking"));
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(VersionHistoryText, EveryLineHasTheReleaseLineFormat) {
    // A release line is two spaces, V, one digit, a dot, two digits, " : " and text. A change line
    // is eight spaces, a dash and a space.
    const std::regex release(R"(  V\d\.\d\d : \S.*)");
    const std::regex change(R"(        - .+)");
    const auto& lines = VersionHistory::lines();
    ASSERT_GE(lines.size(), 3u);
    // The newest release comes first and V1.00 comes last.
    EXPECT_EQ(lines.front().substr(0, 10), "  V2.22 : ");
    EXPECT_EQ(lines.back(), "  V1.00 : Initial build ");
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_match(line, release) || std::regex_match(line, change)) << line;
    EXPECT_THAT(lines, ::testing::Contains("  V2.20 : Added Ping Interval and Threshold."));
    EXPECT_THAT(lines, ::testing::Contains("        -  New Release Notification."));
}

} // namespace
} // namespace tally
