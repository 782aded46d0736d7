/*
 * Tests the on-demand reboot model over a fixed device list. open or refill turns devices whose
 * sixth field is exactly Yes into entries. reboot then takes selected entry indexes, asks the UI
 * to confirm, and runs the restart helper once per device. It also logs each result and restarts
 * the quiet period. Most tests use a recording runner; two use a real shell runner pointed at a
 * script, or at an empty folder.
 */
#include "reboot/OnDemandReboot.h"

#include "core/DeviceList.h"
#include "core/EventLog.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeMachineAddresses.h"
#include "fakes/RecordingCommandRunner.h"
#include "fakes/RecordingQuietPeriod.h"
#include "fakes/RecordingUi.h"
#include "fakes/TemporaryFolder.h"
#include "platform/linux/ShellProcessRunner.h"
#include "platform/linux/SystemClock.h"
#include "reboot/OwnMachineCheck.h"
#include "support/ShellCommandRunner.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tally {
namespace {

// Router has No and Web has lowercase yes, so neither becomes an entry, and the gap line is
// skipped too. That leaves Mail, Odd and Files as entries 0, 1 and 2. Odd's name holds a double
// space and parentheses to test how a name is cut back out of its entry text.
DeviceList rebootList() {
    DeviceList devices;
    devices.append(DeviceLine("Router,192.168.1.1,Yes,,,No,"));
    devices.append(DeviceLine("Mail,mail.lan,Yes,,,Yes,03:00(MTWTFSS)"));
    devices.append(DeviceLine::gap());
    devices.append(DeviceLine("Odd  (old) box,10.0.0.9,Yes,,,Yes,"));
    devices.append(DeviceLine("Web,web.lan,Yes,,,yes,"));
    devices.append(DeviceLine("Files,files.lan,Yes,,,Yes,"));
    return devices;
}

class OnDemandRebootTest : public testing::Test {
protected:
    test::FakeClock clock;
    EventLog log{clock};
    test::RecordingUi ui;
    test::RecordingQuietPeriod quiet;
    test::FakeMachineAddresses machine;
    OwnMachineCheck ownMachine{machine, {}};
    DeviceList devices = rebootList();
};

TEST_F(OnDemandRebootTest, ListsTheRebootableDevicesAsNameAndHost) {
    test::RecordingCommandRunner runner;
    // The empty fifth argument is the per-step callback; a later test passes a counter there to
    // see how often it runs.
    OnDemandReboot model(devices, "/opt/tally/", {runner, log, ui, quiet, {}, ownMachine});
    int waits = 0;
    // open fills the entries, calls the given callback once, and writes one log line saying the
    // window is active.
    model.open([&waits] { ++waits; });
    EXPECT_EQ(model.entries(),
              (std::vector<std::string>{"Mail  (mail.lan)", "Odd  (old) box  (10.0.0.9)",
                                        "Files  (files.lan)"}));
    EXPECT_EQ(waits, 1);
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_NE(log.lines()[0].find(":> REBOOT DEVICES: Window Active."), std::string::npos);
}

TEST_F(OnDemandRebootTest, NothingSelectedOrNoAnswerDoesNothing) {
    test::RecordingCommandRunner runner;
    OnDemandReboot model(devices, "/opt/tally/", {runner, log, ui, quiet, {}, ownMachine});
    model.refill();
    // An empty selection returns false before any question is asked. A declined confirmation
    // returns false after exactly one question, with no command, log line or quiet-period restart.
    EXPECT_FALSE(model.reboot({}));
    EXPECT_TRUE(ui.calls.empty());
    ui.confirmAnswer = false;
    EXPECT_FALSE(model.reboot({0}));
    EXPECT_EQ(ui.calls, (std::vector<std::string>{
                            "confirm: Are you sure you wish to reboot these machines now?"}));
    EXPECT_TRUE(runner.commands.empty());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(quiet.restarts, 0);
}

TEST_F(OnDemandRebootTest, EmptyListRebootsNothing) {
    DeviceList none;
    none.append(DeviceLine("Router,192.168.1.1,Yes,,,No,"));
    test::RecordingCommandRunner runner;
    OnDemandReboot model(none, "/opt/tally/", {runner, log, ui, quiet, {}, ownMachine});
    model.refill();
    EXPECT_TRUE(model.entries().empty());
    // Index 0 is out of range for an empty entry list, yet reboot just returns false and runs
    // nothing.
    EXPECT_FALSE(model.reboot({0}));
    EXPECT_TRUE(runner.commands.empty());
}

// The helper beside the program is a stand-in that records its arguments
// and answers like the real one: nothing when it worked, a complaint when not.
TEST_F(OnDemandRebootTest, RunsTheHelperOncePerSelectedDeviceInListOrder) {
    test::TemporaryFolder folder;
    folder.write("remote-restart", "#!/bin/sh\n"
                                   "printf '%s|' \"$@\" >> \"$(dirname \"$0\")/calls\"\n"
                                   "echo >> \"$(dirname \"$0\")/calls\"\n"
                                   "case \"$4\" in *Files) echo 'Files: Access is denied.';;\n"
                                   "  *Odd*) echo 'ok';; esac\n");
    std::filesystem::permissions(folder.pathOf("remote-restart"),
                                 std::filesystem::perms::owner_all);
    ShellProcessRunner processes;
    SystemClock systemClock;
    ShellCommandRunner runner(processes, systemClock, UiWait{});
    int steps = 0;
    OnDemandReboot model(devices, folder.path().string() + "/",
                         {runner, log, ui, quiet, [&steps] { ++steps; }, ownMachine});
    model.refill();

    // Indexes 2 and 1 come in reverse, yet the calls file shows Odd before Files. Devices run in
    // list order, not in selection order.
    EXPECT_TRUE(model.reboot({2, 1}));

    // The entry "Odd  (old) box  (host)" yields the name Odd, because the name ends at the first
    // two-space-and-parenthesis separator. The script writes each argument followed by a bar, one
    // line per call.
    EXPECT_EQ(folder.read("calls"), "-r|-f|-m|\\\\Odd|-c|TallyLamp Restart Requested.|\n"
                                    "-r|-f|-m|\\\\Files|-c|TallyLamp Restart Requested.|\n");
    ASSERT_EQ(log.lines().size(), 2U);
    // The script's ok for Odd is logged as RESULT:OK. The complaint for Files is logged as
    // printed, followed by the log line's own full stop, hence the two dots.
    EXPECT_NE(log.lines()[0].find(":> REQUESTED REBOOT: Odd   RESULT:OK."), std::string::npos);
    EXPECT_NE(log.lines()[1].find(":> REQUESTED REBOOT: Files   RESULT:Files: Access is denied.."),
              std::string::npos);
    // The whole batch causes one quiet-period restart, while the step callback runs once per
    // device.
    EXPECT_EQ(quiet.restarts, 1);
    EXPECT_EQ(steps, 2);
}

TEST_F(OnDemandRebootTest, AMissingHelperIsLoggedWithWhatTheRunnerReturned) {
    test::TemporaryFolder folder; // holds no helper
    ShellProcessRunner processes;
    SystemClock systemClock;
    ShellCommandRunner runner(processes, systemClock, UiWait{});
    OnDemandReboot model(devices, folder.path().string() + "/",
                         {runner, log, ui, quiet, {}, ownMachine});
    model.refill();
    // Even when the helper cannot start, the call counts as an attempt: it returns true, logs the
    // runner's result and restarts the quiet period.
    EXPECT_TRUE(model.reboot({0}));
    ASSERT_EQ(log.lines().size(), 1U);
    // Started without a shell, a missing helper cannot start: the runner's
    // start error is logged, not the silence of a shell that found nothing.
    EXPECT_NE(log.lines()[0].find("REQUESTED REBOOT: Mail   RESULT:Error Code: (tDos1)."),
              std::string::npos)
        << log.lines()[0];
    EXPECT_EQ(quiet.restarts, 1);
}

TEST(OnDemandRebootEntryTest, TheNameIsTheTextBeforeTheFirstSeparator) {
    // entryText joins name and host with two spaces and parentheses. nameFromEntry cuts at the
    // first such separator, so "A  (b)  (c)" gives A, while "A (b)" with one space stays whole.
    EXPECT_EQ(OnDemandReboot::entryText("Mail", "mail.lan"), "Mail  (mail.lan)");
    EXPECT_EQ(OnDemandReboot::nameFromEntry("Mail  (mail.lan)"), "Mail");
    EXPECT_EQ(OnDemandReboot::nameFromEntry("A  (b)  (c)"), "A");
    EXPECT_EQ(OnDemandReboot::nameFromEntry("A (b)"), "A (b)");
}

} // namespace
} // namespace tally
