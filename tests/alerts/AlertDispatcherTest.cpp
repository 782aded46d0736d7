/*
 * Tests AlertDispatcher on an AlertBench of fakes, which records outward actions as text lines.
 * Timeline tests feed cycles of failed and low-disk lists through endCycle and check each cycle's
 * actions in order. They then compare the dispatcher's per-kind alert counts with counts derived
 * from the expected actions. The remaining tests call handleChecksComplete on state set up
 * directly. They pin down the order of calls in a pass, log priorities, the quiet period with a
 * scheduled restart, the lists shown to reports, each message box's kind, and how deviceText fills
 * its placeholder.
 */
#include "alerts/AlertDispatcher.h"

#include "fakes/AlertBench.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>

namespace tally {
namespace {

using test::AlertBench;
using testing::ElementsAre;
using testing::IsEmpty;
using Actions = std::vector<std::string>;

// Placed between the parts of one combined message box, as the expected box texts below show.
const std::string kSeparator = "\n\r\n\r";

// One check cycle: the comma-separated failed and low-disk lists handed to endCycle, the actions
// expected back in order, and the state set before the cycle ends.
struct Cycle {
    std::string failed;
    std::string lowDisk;
    Actions actions;
    // Applied through setAlarmsSuspended before every cycle, so leaving it false lifts an earlier
    // suspension.
    bool suspended = false;
    std::string acknowledgedBefore = {}; // the user acknowledges this device first
    // Minutes since midnight, split into hour and minute; for example, 2 * 60 + 30 sets 02:30, and
    // the default 0 means midnight.
    int minuteOfDay = 0;                 // the clock when the cycle ends
};

// A named run of cycles on one bench. configure edits the settings once before the first cycle,
// and name becomes the test name.
struct Timeline {
    std::string name;
    std::function<void(Settings&)> configure;
    std::vector<Cycle> cycles;
};

// Switches on every failure and recovery route but leaves threshold as the bench has it; the
// expected run action is runFile followed by runFilePar.
void failureAlertsOn(Settings& s) {
    s.msgDeviceFail = true;
    s.msgDeviceOnline = true;
    s.printDeviceFail = true;
    s.runDeviceFail = true;
    s.runFile = "/usr/local/bin/page";
    s.runFilePar = "ops";
    s.smsFail = true;
    s.emailFail = true;
    s.audFile = "fail.wav";
    s.audLDFile = "disk.wav";
}

// Switches on every low-disk route. When used after failureAlertsOn, its runFile and runFilePar
// replace the earlier ones, so the run action becomes "run notify disk".
void lowDiskAlertsOn(Settings& s) {
    s.msgLowDisk = true;
    s.printLowDisk = true;
    s.runLowDisk = true;
    s.runFile = "notify";
    s.runFilePar = "disk";
    s.smsLowDisk = true;
    s.emailLowDisk = true;
    s.audFile = "fail.wav";
    s.audLDFile = "disk.wav";
}

// In via, PC1, PC2 and Switch sit behind Router and PC3 sits behind Switch, so Router's alert
// counts four devices behind it.
void routerWithFourBehind(Settings& s) {
    failureAlertsOn(s);
    s.via = {{"PC1", "Router"}, {"PC2", "Router"}, {"Switch", "Router"}, {"PC3", "Switch"}};
}

// The cycles of a timeline run in order on one bench, so each expectation depends on every cycle
// before it.
const std::vector<Timeline> kTimelines = {
    {"FiveCycleOutageThresholdTwo",
     [](Settings& s) {
         failureAlertsOn(s);
         // With EveryMinute, the expectations have the third cycle emit nothing and the fourth
         // repeat only the sound and the SMS.
         s.audAlert = AudioAlert::EveryMinute;
     },
     {
         {"A", "", {"log DEVICE(S) OFF-LINE: A."}},
         {"A",
          "",
          {"log DEVICE(S) OFF-LINE: A.", "play once fail.wav", "print",
           "run /usr/local/bin/page ops", "sms", "email", "warning: Device failure: A."}},
         {"A", "", {}},
         {"A", "", {"play once fail.wav", "sms"}},
         {"",
          "",
          {"log DEVICE(S) BACK ON-LINE: A.", "stop sound", "info: Device back on-line: A."}},
     }},
    {"ShortOutageBelowThresholdRaisesNoAlertAndNoRecoveryLine",
     [](Settings& s) {
         failureAlertsOn(s);
         // A two-cycle outage stays below threshold 3: each lost check is logged, but nothing
         // fires, and the recovery gets no log line.
         s.threshold = 3;
     },
     {
         {"A", "", {"log DEVICE(S) OFF-LINE: A."}},
         {"A", "", {"log DEVICE(S) OFF-LINE: A."}},
         {"", "", {}},
     }},
    {"ThresholdOneFiresEveryFailingCycle",
     [](Settings& s) {
         failureAlertsOn(s);
         s.threshold = 1;
         // Threshold 1 fires on the first lost check, and with SMS off no "sms" appears; when B
         // joins A, only B is named.
         s.smsFail = false;
     },
     {
         {"A",
          "",
          {"log DEVICE(S) OFF-LINE: A.", "print", "run /usr/local/bin/page ops", "email",
           "warning: Device failure: A."}},
         {"A", "", {}},
         {"A, B",
          "",
          {"log DEVICE(S) OFF-LINE: B.", "print", "run /usr/local/bin/page ops", "email",
           "warning: Device failure: B."}},
     }},
    {"TwoDevicesFailingInOneCycle",
     [](Settings& s) {
         s.threshold = 1;
         // Only the message-box route is on; both devices share one log line and one box, in the
         // order given.
         s.msgDeviceFail = true;
     },
     {
         {"Router, Printer",
          "",
          {"log DEVICE(S) OFF-LINE: Router, Printer.",
           "warning: Device failure: Router, Printer."}},
     }},
    {"RecoveryWhileAnotherStaysDown",
     [](Settings& s) {
         s.threshold = 1;
         // In the last cycle, a new failure and a recovery give one warning box, with the recovery
         // text after kSeparator.
         s.msgDeviceFail = true;
     },
     {
         {"A, B", "", {"log DEVICE(S) OFF-LINE: A, B.", "warning: Device failure: A, B."}},
         // B alone is built but a firing cycle shows nothing for it.
         {"B", "", {"log DEVICE(S) BACK ON-LINE: A."}},
         {"B, C", "", {"log DEVICE(S) OFF-LINE: C.", "warning: Device failure: C."}},
         {"C", "", {"log DEVICE(S) BACK ON-LINE: B."}},
         {"D",
          "",
          {"log DEVICE(S) BACK ON-LINE: C.", "log DEVICE(S) OFF-LINE: D.",
           "warning: Device failure: D." + kSeparator + "Device back on-line: C."}},
     }},
    {"SingleLossesOfDifferentDevicesNeverAddUp",
     failureAlertsOn,
     {
         {"A", "", {"log DEVICE(S) OFF-LINE: A."}},
         {"B", "", {"log DEVICE(S) OFF-LINE: B."}},
         {"C, D", "", {"log DEVICE(S) OFF-LINE: C, D."}},
         {"", "", {}},
         {"E", "", {"log DEVICE(S) OFF-LINE: E."}},
         {"E",
          "",
          {"log DEVICE(S) OFF-LINE: E.", "print", "run /usr/local/bin/page ops", "sms", "email",
           "warning: Device failure: E."}},
     }},
    {"AFiringCycleNamesOnlyDevicesThatFailedLongEnough",
     failureAlertsOn,
     {
         {"A", "", {"log DEVICE(S) OFF-LINE: A."}},
         {"A",
          "",
          {"log DEVICE(S) OFF-LINE: A.", "print", "run /usr/local/bin/page ops", "sms", "email",
           "warning: Device failure: A."}},
         {"A", "", {}},
         // B's first lost check falls in A's next firing cycle: B is not named.
         {"A, B", "", {"log DEVICE(S) OFF-LINE: B.", "sms"}},
         {"A, B", "", {"log DEVICE(S) OFF-LINE: B."}},
         {"A, B",
          "",
          {"log DEVICE(S) OFF-LINE: B.", "print", "run /usr/local/bin/page ops", "sms", "email",
           "warning: Device failure: B."}},
     }},
    {"DevicesBehindAFailedDeviceStayQuietAndAreCountedInItsAlert",
     routerWithFourBehind,
     {
         {"PC1, Router, Switch, PC2, PC3",
          "",
          {"log DEVICE(S) UNREACHABLE THROUGH Router: PC1, PC2, PC3, Switch.",
           "log DEVICE(S) OFF-LINE: Router."}},
         {"PC1, Router, Switch, PC2, PC3",
          "",
          {"log DEVICE(S) OFF-LINE: Router.", "print", "run /usr/local/bin/page ops", "sms",
           "email", "warning: Device failure: Router.\n4 device(s) behind Router unreachable."}},
         // Router answers first: those behind it wait for the check made at once.
         {"PC1, Switch, PC2, PC3",
          "",
          {"log DEVICE(S) BACK ON-LINE: Router.", "info: Device back on-line: Router."}},
         {"", "", {"log DEVICE(S) BACK ON-LINE: PC1, PC2, PC3, Switch."}},
     }},
    {"ADeviceStillDownAfterTheRecheckAlertsOnItsOwn",
     routerWithFourBehind,
     {
         {"Router, PC1",
          "",
          {"log DEVICE(S) UNREACHABLE THROUGH Router: PC1.", "log DEVICE(S) OFF-LINE: Router."}},
         {"PC1", "", {}},
         {"PC1", "", {"log DEVICE(S) OFF-LINE: PC1."}},
         {"PC1",
          "",
          {"log DEVICE(S) OFF-LINE: PC1.", "print", "run /usr/local/bin/page ops", "sms", "email",
           "warning: Device failure: PC1."}},
     }},
    {"AnOutageInAMaintenanceWindowAlertsFromItsEnd",
     [](Settings& s) {
         failureAlertsOn(s);
         std::string problem;
         // The window covers A from 02:00 to 03:00. Checks at 02:30 and 02:40 are logged as in
         // maintenance, the plain off-line line first appears at 03:00 and the full alert at
         // 03:10.
         s.maintenance = {*MaintenanceWindow::parse("A,02:00-03:00(MTWTFSS)", problem)};
     },
     {
         {"A", "", {"log DEVICE(S) OFF-LINE IN MAINTENANCE: A."}, false, "", 2 * 60 + 30},
         {"A", "", {}, false, "", 2 * 60 + 40},
         {"A", "", {"log DEVICE(S) OFF-LINE: A."}, false, "", 3 * 60},
         {"A",
          "",
          {"log DEVICE(S) OFF-LINE: A.", "print", "run /usr/local/bin/page ops", "sms", "email",
           "warning: Device failure: A."},
          false,
          "",
          3 * 60 + 10},
     }},
    {"AnAcknowledgedDeviceRaisesNothingUntilItAnswers",
     [](Settings& s) {
         failureAlertsOn(s);
         s.threshold = 1;
         // The second cycle acknowledges A before ending and raises nothing for it, while B,
         // failing afterwards, alerts in full.
         s.audAlert = AudioAlert::EveryMinute;
     },
     {
         {"A",
          "",
          {"log DEVICE(S) OFF-LINE: A.", "play once fail.wav", "print",
           "run /usr/local/bin/page ops", "sms", "email", "warning: Device failure: A."}},
         {"A", "", {}, false, "A"},
         {"A, B",
          "",
          {"log DEVICE(S) OFF-LINE: B.", "play once fail.wav", "print",
           "run /usr/local/bin/page ops", "sms", "email", "warning: Device failure: B."}},
         {"",
          "",
          {"log DEVICE(S) BACK ON-LINE: A.", "log DEVICE(S) BACK ON-LINE: B.", "stop sound",
           "info: Device back on-line: B."}},
         // Acknowledged once: the next failure alerts again.
         {"A",
          "",
          {"log DEVICE(S) OFF-LINE: A.", "play once fail.wav", "print",
           "run /usr/local/bin/page ops", "sms", "email", "warning: Device failure: A."}},
     }},
    {"MessageTextWithoutOrOnlyThePlaceholder",
     [](Settings& s) {
         s.threshold = 1;
         s.msgDeviceFail = true;
         s.msgDeviceFailTxt = "Call the help desk";
         s.msgDeviceOnline = true;
         // A text without the placeholder is shown as written, and a text that is only the
         // placeholder is shown unchanged as well, matching deviceText's cases below.
         s.msgDeviceOnlineTxt = "%devices%";
     },
     {
         {"A", "", {"log DEVICE(S) OFF-LINE: A.", "warning: Call the help desk"}},
         {"", "", {"log DEVICE(S) BACK ON-LINE: A.", "info: %devices%"}},
     }},
    {"LowDiskAlertsFireWithAFailureAndTheListGoingEmptyRunsTheFileOnly",
     [](Settings& s) {
         lowDiskAlertsOn(s);
         s.threshold = 1;
         // With Once, the first cycle plays the failure sound; the second, whose low-disk list
         // goes empty, only runs the file; the third, with a new low-disk device, plays disk.wav.
         s.audAlert = AudioAlert::Once;
     },
     {
         {"A",
          "Mail",
          {"log DEVICE(S) OFF-LINE: A.", "log LOW DISK: Mail.", "play once fail.wav", "print",
           "run notify disk", "sms", "email", "info: Low Disk space: Mail."}},
         {"A", "", {"run notify disk"}},
         {"A",
          "Web",
          {"log LOW DISK: Web.", "play once disk.wav", "print", "run notify disk", "sms", "email",
           "info: Low Disk space: Web."}},
     }},
    {"FailureAndLowDiskJoinInOneWarning",
     [](Settings& s) {
         failureAlertsOn(s);
         lowDiskAlertsOn(s);
         s.threshold = 1;
         // Both route sets are on: print and run each appear twice, SMS and e-mail once, and one
         // warning carries both texts joined by kSeparator.
         s.audAlert = AudioAlert::Once;
     },
     {
         // The low-disk SMS and e-mail take the place of the failure ones.
         {"A",
          "Mail",
          {"log DEVICE(S) OFF-LINE: A.", "log LOW DISK: Mail.", "play once fail.wav", "print",
           "print", "run notify disk", "run notify disk", "sms", "email",
           "warning: Device failure: A." + kSeparator + "Low Disk space: Mail."}},
     }},
    {"LowDiskOutsideAFiringCycleUsesTheOnLineSwitch",
     [](Settings& s) {
         lowDiskAlertsOn(s);
         s.msgLowDisk = false;
         // With msgLowDisk off and msgDeviceOnline on, the low-disk box still comes out as info,
         // and a low-disk list unchanged from the cycle before shows nothing.
         s.msgDeviceOnline = true;
     },
     {
         {"", "Mail", {"log LOW DISK: Mail.", "info: Low Disk space: Mail."}},
         {"", "Mail", {}},
         {"B",
          "Mail, Web",
          {"log DEVICE(S) OFF-LINE: B.", "log LOW DISK: Mail, Web.",
           "info: Low Disk space: Mail, Web."}},
         {"B", "Mail, Web", {"log DEVICE(S) OFF-LINE: B."}},
         // The recovery text replaces the low-disk text.
         {"",
          "Mail",
          {"log DEVICE(S) BACK ON-LINE: B.", "log LOW DISK: Mail.",
           "info: Device back on-line: B."}},
     }},
    {"ConstantAudioStartsAndStops",
     [](Settings& s) {
         s.audAlert = AudioAlert::Constant;
         // Under the default threshold, the loop starts on the second cycle, preceded by a stop;
         // the fourth cycle stops it, and recovery stops it again.
         s.audFile = "siren.wav";
     },
     {
         {"A", "", {"log DEVICE(S) OFF-LINE: A."}},
         {"A", "", {"log DEVICE(S) OFF-LINE: A.", "stop sound", "loop siren.wav"}},
         {"A", "", {}},
         {"A", "", {"stop sound"}},
         {"", "", {"log DEVICE(S) BACK ON-LINE: A.", "stop sound"}},
     }},
    {"SuspendDuringAnOutageNeverReportsItAsNew",
     [](Settings& s) {
         failureAlertsOn(s);
         // The two suspended cycles emit nothing. After resuming, the outage is not logged as new,
         // the third cycle stays silent and the fourth repeats sound and SMS.
         s.audAlert = AudioAlert::EveryMinute;
     },
     {
         {"A", "", {}, true},
         {"A", "", {}, true},
         {"A", "", {}},
         {"A", "", {"play once fail.wav", "sms"}},
     }},
};

// The kind of alert a recorded action raises, if it raises one.
std::optional<AlertKind> kindOf(const std::string& action) {
    // Actions are classified by prefix: "play once " and "loop " count as Sound, and "warning: "
    // and "info: " both count as MessageBox; "log", "stop sound" and timer lines match nothing and
    // are not counted.
    const std::vector<std::pair<std::string, AlertKind>> starts = {
        {"play once ", AlertKind::Sound},
        {"loop ", AlertKind::Sound},
        {"print", AlertKind::Print},
        {"run ", AlertKind::Program},
        {"sms", AlertKind::Sms},
        {"email", AlertKind::EMail},
        {"warning: ", AlertKind::MessageBox},
        {"info: ", AlertKind::MessageBox}};
    // rfind starting at position 0 only tests whether action begins with start.
    for (const auto& [start, kind] : starts)
        if (action.rfind(start, 0) == 0)
            return kind;
    return std::nullopt;
}

// Instantiated once for each entry of kTimelines.
class AlertTimelineTest : public testing::TestWithParam<Timeline> {};

TEST_P(AlertTimelineTest, EachCycleEmitsItsActionsInOrder) {
    // A fresh bench per timeline keeps dispatcher state from carrying over between timelines.
    AlertBench bench;
    GetParam().configure(bench.settings);
    int number = 1;
    AlertCounts expectedCounts;
    for (const Cycle& cycle : GetParam().cycles) {
        SCOPED_TRACE("cycle " + std::to_string(number++));
        bench.dispatcher.setAlarmsSuspended(cycle.suspended);
        bench.clock.setTime(cycle.minuteOfDay / 60, cycle.minuteOfDay % 60, 0);
        if (!cycle.acknowledgedBefore.empty()) {
            // The acknowledgement happens before endCycle and is expected to succeed.
            EXPECT_TRUE(bench.dispatcher.acknowledge(cycle.acknowledgedBefore));
        }
        // The whole action list is compared, so both order and count matter.
        EXPECT_EQ(bench.endCycle(cycle.failed, cycle.lowDisk), cycle.actions);
        // Counts are built from the expected actions; for example, each "print" adds one Print,
        // and the dispatcher's own totals must match them at the end.
        for (const std::string& action : cycle.actions)
            if (const auto kind = kindOf(action))
                expectedCounts.add(*kind);
    }
    // Every alert raised is counted once, under its own kind.
    for (const AlertKind kind : AlertCounts::kKinds)
        EXPECT_EQ(bench.dispatcher.raisedAlerts().of(kind), expectedCounts.of(kind))
            << AlertCounts::name(kind);
}

// Each timeline name becomes a test name, so it must be unique and made only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Timelines, AlertTimelineTest, testing::ValuesIn(kTimelines),
                         [](const auto& test) { return test.param.name; });

TEST(AlertDispatcherTest, RunsOncePerCycleBetweenHidingTheHighlighterAndRestartingTheTimer) {
    AlertBench bench;
    bench.settings.threshold = 1;
    bench.settings.msgDeviceFail = true;
    // The list is put straight into state, bypassing endCycle, so the raw sequence of recorded
    // calls can be seen.
    bench.state.failedNow = "A";
    bench.dispatcher.handleChecksComplete();
    // The pass hides the highlighter and stops the timer before it logs and alerts, and restarts
    // the timer as its last step.
    EXPECT_THAT(bench.recorder.calls,
                ElementsAre("hide highlighter", "timer stop", "log DEVICE(S) OFF-LINE: A.",
                            "warning: Device failure: A.", "timer start"));
    // At the end of the pass, the current failed list becomes the previous one and the current
    // list is cleared.
    EXPECT_EQ(bench.state.failedBefore, "A");
    EXPECT_THAT(bench.state.failedNow, IsEmpty());

    bench.recorder.calls.clear();
    bench.state.failedNow = "B"; // a second call within the same cycle
    bench.dispatcher.handleChecksComplete();
    // Nothing is recorded for the second call, because the pass runs only once per cycle.
    EXPECT_THAT(bench.recorder.calls, IsEmpty());
}

// Each line the pass logs is added with its priority for the journal.
TEST(AlertDispatcherTest, LoggedLinesCarryTheirPriority) {
    AlertBench bench;
    bench.settings.threshold = 1;
    bench.endCycle("A", "B");
    bench.endCycle("", "");
    // The map holds exactly three lines: failure at kFailure, low disk at kWarning and recovery at
    // kInformation.
    EXPECT_EQ(
        bench.logPriorities,
        (std::map<std::string, int>{{"DEVICE(S) OFF-LINE: A.", EventPriority::kFailure},
                                    {"LOW DISK: B.", EventPriority::kWarning},
                                    {"DEVICE(S) BACK ON-LINE: A.", EventPriority::kInformation}}));
}

TEST(AlertDispatcherTest, QuietPeriodSilencesAlertsAndScheduleButListsAreRemembered) {
    AlertBench bench;
    bench.settings.threshold = 1;
    bench.settings.msgDeviceFail = true;
    // The device line's 03:30 schedule matches the clock set just below, which leads to the
    // scheduled reboot expected later.
    bench.devices.append(DeviceLine("Mail,mail,Yes,,,Yes,03:30(MTWTFSS)"));
    bench.clock.setTime(3, 30, 10, 1);
    bench.reboots.restartQuietPeriod();

    // The quiet period silences everything, yet both lists are still kept as the previous ones.
    EXPECT_THAT(bench.endCycle("Mail", "Mail"), IsEmpty());
    EXPECT_EQ(bench.state.failedBefore, "Mail");
    EXPECT_EQ(bench.state.lowDiskBefore, "Mail");

    bench.recorder.quietTimer.active = false; // the period has run out
    // With the period over, the scheduled restart runs and is logged, and the quiet timer is
    // stopped and started again; the standing failure itself raises nothing here.
    EXPECT_THAT(bench.endCycle("Mail", "Mail"),
                ElementsAre("run [/opt/tally/remote-restart] [-r] [-f] [-m] [\\\\Mail] [-c] "
                            "[TallyLamp Restart Requested.]",
                            "log SCHEDULED REBOOT: Mail.", "events", "quiet stop",
                            "quiet start 290000"));
}

TEST(AlertDispatcherTest, ReportsShowTheLastCompletedCycleBetweenCycles) {
    AlertBench bench;
    bench.settings.threshold = 2;
    // Before any cycle, reports see an empty list.
    EXPECT_EQ(bench.dispatcher.failedListForReports(), "");
    bench.endCycle("A, B", "");
    EXPECT_EQ(bench.state.failedNow, "");
    // endCycle clears the current list, but reports still show the list from the last completed
    // cycle.
    EXPECT_EQ(bench.dispatcher.failedListForReports(), "A, B");
    bench.endCycle("", "");
    EXPECT_EQ(bench.dispatcher.failedListForReports(), "");
}

// One pass set up directly in state: the previous and current failed lists, the current low-disk
// list, and the single box kind and text expected.
struct AlertBoxCase {
    std::string name;
    std::string failedBefore;
    std::string failedNow;
    std::string lowDiskNow;
    AlertBoxKind kind;
    std::string box;
};

// Each box goes out as the kind of its first text, and the pass goes on to
// its end (the check timer runs again) without waiting for it to close.
TEST(AlertDispatcherTest, EachBoxHasItsKindAndThePassEndsWithoutWaitingForIt) {
    // A failure leads whenever there is one, and low disk leads over a recovery. In a firing
    // cycle, low disk with a recovery makes a warning, while low disk alone makes info.
    const std::vector<AlertBoxCase> cases = {
        {"NewFailure", "", "A", "", AlertBoxKind::Failure, "warning: Device failure: A."},
        {"FailureAndLowDisk", "", "A", "Mail", AlertBoxKind::Failure,
         "warning: Device failure: A." + kSeparator + "Low Disk space: Mail."},
        {"FailureAndRecovery", "C", "D", "", AlertBoxKind::Failure,
         "warning: Device failure: D." + kSeparator + "Device back on-line: C."},
        {"LowDiskAloneInAFiringCycle", "B", "B", "Mail", AlertBoxKind::LowDisk,
         "info: Low Disk space: Mail."},
        {"LowDiskAndRecoveryInAFiringCycle", "A, B", "B", "Mail", AlertBoxKind::LowDisk,
         "warning: Low Disk space: Mail." + kSeparator + "Device back on-line: A."},
        {"LowDiskInAQuietCycle", "", "", "Mail", AlertBoxKind::LowDisk,
         "info: Low Disk space: Mail."},
        {"BackOnline", "A", "", "", AlertBoxKind::BackOnline, "info: Device back on-line: A."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AlertBench bench;
        bench.settings.threshold = 1;
        bench.settings.msgDeviceFail = true;
        bench.settings.msgLowDisk = true;
        bench.settings.msgDeviceOnline = true;
        bench.state.failedBefore = c.failedBefore;
        bench.state.failedNow = c.failedNow;
        bench.state.lowDiskNow = c.lowDiskNow;
        bench.dispatcher.handleChecksComplete();
        // Exactly one box per pass, of the expected kind.
        EXPECT_THAT(bench.recorder.ui.alertKinds, ElementsAre(c.kind));
        ASSERT_GE(bench.recorder.calls.size(), 2U);
        // end()[-2] is the call just before the last one, so the box must be the step immediately
        // before the timer restarts.
        EXPECT_EQ(bench.recorder.calls.end()[-2], c.box);
        EXPECT_EQ(bench.recorder.calls.back(), "timer start");
    }
}

struct DeviceTextCase {
    std::string text;
    std::string expected;
};

TEST(AlertDispatcherTest, DeviceTextFillsOnlyTheFirstPlaceholder) {
    // Only the first %devices% is filled, and everything from the second one onwards is dropped.
    // When the text before and after the placeholder is identical, such as both empty or both "x",
    // the text is left as it is.
    const std::vector<DeviceTextCase> cases = {
        {"Device failure: %devices%.", "Device failure: Router, Printer."},
        {"No placeholder", "No placeholder"},
        {"%devices%", "%devices%"},
        {"%devices% down", "Router, Printer down"},
        {"Down: %devices%, again %devices% and more", "Down: Router, Printer, again "},
        {"x%devices%x", "x%devices%x"}, // same text either side: left as it is
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AlertDispatcher::deviceText(c.text, "Router, Printer"), c.expected);
    }
}

} // namespace
} // namespace tally
