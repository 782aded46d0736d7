/*
 * Drives the reboot dialog with real Qt mouse clicks against an OnDemandReboot model wired to
 * recording fakes, then checks what the fakes captured: questions asked, commands run, log lines
 * and quiet-period restarts. The fixture builds a five-line device list that includes one gap
 * line, and queues two command outputs, so the first reboot reports OK and the second reports a
 * failure text. Each test calls openFromMenu before anything else. The list is read from the
 * device list at that moment and is not kept live.
 */
#include "ui/RebootDialog.h"

#include "core/DeviceList.h"
#include "core/EventLog.h"
#include "fakes/EventLogMessages.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeMachineAddresses.h"
#include "fakes/RecordingCommandRunner.h"
#include "fakes/RecordingQuietPeriod.h"
#include "fakes/RecordingUi.h"
#include "reboot/OnDemandReboot.h"
#include "reboot/OwnMachineCheck.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace tally {
namespace {

class RebootDialogTest : public testing::Test {
protected:
    // Only lines whose sixth field is Yes reach the dialog. Router has No there and the gap line
    // is dropped, which is why the first test expects Mail, Web and Files, in that order.
    RebootDialogTest() {
        devices.append(DeviceLine("Router,192.168.1.1,Yes,,,No,"));
        devices.append(DeviceLine("Mail,mail.lan,Yes,,,Yes,"));
        devices.append(DeviceLine::gap());
        devices.append(DeviceLine("Web,web.lan,Yes,,,Yes,"));
        devices.append(DeviceLine("Files,files.lan,Yes,,,Yes,"));
        // Outputs are used one per command, in order: the empty first output is logged as OK, and
        // the second text becomes the logged result for Web.
        runner.outputs = {"", "Web: The network path was not found."};
    }

    // Reads the captions row by row from the list widget, giving the order the user sees.
    std::vector<QString> entries() const {
        std::vector<QString> texts;
        for (int row = 0; row < dialog.list()->count(); ++row)
            texts.push_back(dialog.list()->item(row)->text());
        return texts;
    }
    int selectedCount() const { return static_cast<int>(dialog.list()->selectedItems().size()); }
    // Holding Control makes each click add its row to the selection rather than replace it.
    void ctrlClickRow(int row) {
        QListWidget* list = dialog.list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(list->item(row)).center());
    }
    std::vector<std::string> messages() const { return test::messagesOf(log); }

    DeviceList devices;
    test::FakeClock clock;
    EventLog log{clock};
    test::RecordingUi ui;
    test::RecordingQuietPeriod quiet;
    test::RecordingCommandRunner runner;
    test::FakeMachineAddresses machine;
    // Members are built in declaration order, so every fake exists before the model takes
    // references to it, and the dialog is built last.
    OwnMachineCheck ownMachine{machine, {}};
    // The folder prefix given here reappears at the front of every recorded command path.
    OnDemandReboot model{devices, "/opt/tally/", {runner, log, ui, quiet, {}, ownMachine}};
    RebootDialog dialog{model};
};

TEST_F(RebootDialogTest, OpensWithTheRebootableDevicesAndSelectsAllOrNone) {
    dialog.openFromMenu({});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Reboot Devices"));
    EXPECT_EQ(entries(), (std::vector<QString>{QStringLiteral("Mail  (mail.lan)"),
                                               QStringLiteral("Web  (web.lan)"),
                                               QStringLiteral("Files  (files.lan)")}));
    QTest::mouseClick(dialog.selectAllButton(), Qt::LeftButton);
    EXPECT_EQ(selectedCount(), 3);
    QTest::mouseClick(dialog.selectNoneButton(), Qt::LeftButton);
    EXPECT_EQ(selectedCount(), 0);
    // With nothing selected, Reboot asks no question, runs nothing and leaves the dialog open.
    QTest::mouseClick(dialog.rebootButton(), Qt::LeftButton);
    EXPECT_TRUE(ui.calls.empty()); // nothing selected: not even a question
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // Cancel closes the window, and the opening line is the only log entry.
    EXPECT_EQ(messages(), std::vector<std::string>{"REBOOT DEVICES: Window Active."});
}

TEST_F(RebootDialogTest, RebootAskedAndAnsweredYesRestartsTheSelectedDevices) {
    dialog.openFromMenu({});
    // Rows are clicked Web first, then Mail, yet the commands run Mail first, so the order follows
    // the list and not the clicks.
    ctrlClickRow(1);
    ctrlClickRow(0);
    ASSERT_EQ(selectedCount(), 2);
    QTest::mouseClick(dialog.rebootButton(), Qt::LeftButton);

    EXPECT_EQ(ui.calls, std::vector<std::string>{
                            "confirm: Are you sure you wish to reboot these machines now?"});
    EXPECT_EQ(runner.commands,
              (std::vector<std::string>{
                  "[/opt/tally/remote-restart] [-r] [-f] [-m] [\\\\Mail] [-c] [TallyLamp "
                  "Restart Requested.]",
                  "[/opt/tally/remote-restart] [-r] [-f] [-m] [\\\\Web] [-c] [TallyLamp "
                  "Restart Requested.]"}));
    // A period is added after each result, which gives the failure text its double period.
    EXPECT_EQ(messages(),
              (std::vector<std::string>{
                  "REBOOT DEVICES: Window Active.", "REQUESTED REBOOT: Mail   RESULT:OK.",
                  "REQUESTED REBOOT: Web   RESULT:Web: The network path was not found.."}));
    // One reboot run restarts the quiet period once and closes the dialog.
    EXPECT_EQ(quiet.restarts, 1);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(RebootDialogTest, RebootAnsweredNoLeavesTheDialogOpenAndDoesNothing) {
    ui.confirmAnswer = false;
    int waits = 0;
    // The callback given to openFromMenu has run exactly once by the time the checks below are
    // made, even though the answer was No.
    dialog.openFromMenu([&waits] { ++waits; });
    QTest::mouseClick(dialog.selectAllButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.rebootButton(), Qt::LeftButton);
    EXPECT_EQ(ui.calls.size(), 1U);
    EXPECT_TRUE(runner.commands.empty());
    EXPECT_EQ(quiet.restarts, 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(waits, 1);
}

// Adding a device while the dialog is open leaves the shown list at 3 rows; opening it again
// re-reads the list and shows 4.
TEST_F(RebootDialogTest, ReopeningShowsTheDeviceListAsItIsNow) {
    dialog.openFromMenu({});
    devices.append(DeviceLine("Nas,nas.lan,Yes,,,Yes,"));
    EXPECT_EQ(dialog.list()->count(), 3);
    dialog.openFromMenu({});
    EXPECT_EQ(dialog.list()->count(), 4);
}

} // namespace
} // namespace tally
