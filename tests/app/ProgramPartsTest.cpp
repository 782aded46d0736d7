/*
 * Drives the fully wired main window through its parts with real checks against loopback addresses
 * and a name that never resolves. The tests cover what a finished cycle leaves behind (tile
 * states, event-log lines, boxes recorded by the fake UI), the tip window's menu, the settings
 * dialog's test buttons against a local HTTP gateway, blocked and interrupted cycles, the reboot
 * schedule's quiet timer, menu commands, the journal, and a hung share. Most tests start from
 * checked(kDevices), so the first cycle has ended and its results are in the tiles before anything
 * is triggered.
 */
#include "app/ProgramParts.h"

#include "ProgramFolderFixture.h"
#include "app/Journal.h"
#include "app/JournalMessageBoxes.h"
#include "core/MaintenanceWindow.h"
#include "fakes/HungMount.h"
#include "fakes/LocalHttpServer.h"
#include "reboot/RebootSchedule.h"
#include "ui/AboutWindow.h"
#include "ui/DeviceTipWindow.h"
#include "ui/NewReleaseWindow.h"
#include "ui/SettingsDialog.h"

#include <fstream>
#include <sstream>

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tally::test {
namespace {

// The main window with every part wired in, checking real devices: three
// loopback addresses that answer and a name that never resolves.
class ProgramPartsTest : public ProgramFolderFixture {
protected:
    // The .invalid top-level domain is reserved and never resolves, so Nowhere is the one device
    // expected to fail.
    static constexpr const char* kDevices = "[Tally Lamp 2.20]\r\n"
                                            "Threshold=1\r\n"
                                            "MsgDeviceFail=1\r\n"
                                            "Device=Here,127.0.0.1,No,,,No,\r\n"
                                            "Device=There,127.0.0.2,No,,,No,\r\n"
                                            "Device=Named,localhost,No,,,No,\r\n"
                                            "Device=Nowhere,nosuchhost.invalid,No,,,No,\r\n";

    // Substring match against every event-log line, so a test can ignore the time-stamp prefix
    // such as "14:05:32:> ".
    bool hasLine(MainWindow& bar, const std::string& text) const {
        const auto& lines = bar.eventLog().lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != line.npos; });
    }
};

TEST_F(ProgramPartsTest, FirstCycleMarksTilesLogsAndShowsTheFailureBox) {
    MainWindow& bar = checked(kDevices);
    // Device indexes follow the order of the Device= lines: 0 Here, 1 There, 2 Named, 3 Nowhere.
    const std::vector<std::pair<int, TileState>> expected = {
        {0, TileState::OK}, {1, TileState::OK}, {2, TileState::OK}, {3, TileState::Dead}};
    for (const auto& [device, state] : expected)
        EXPECT_EQ(bar.tileState(device), state) << device;
    EXPECT_TRUE(hasLine(bar, "DEVICE(S) OFF-LINE: Nowhere")) << bar.eventLog().lines().back();
    const std::string failure = "Nowhere";
    // Any recorded UI call that names the failed device counts as the failure box, whatever its
    // kind.
    const bool boxShown = std::any_of(ui.calls.begin(), ui.calls.end(), [&](const std::string& c) {
        return c.find(failure) != c.npos;
    });
    EXPECT_TRUE(boxShown);
    // The disk figures the tip window and the e-mail read: name and host.
    EXPECT_EQ(bar.diskFigures(3).name, "Nowhere");
    EXPECT_EQ(bar.diskFigures(3).host, "nosuchhost.invalid");
    EXPECT_TRUE(bar.checkTimer().isActive());
    // After the first cycle the check timer is armed with the interval from the settings, ready
    // for the next cycle.
    EXPECT_EQ(bar.checkTimer().interval(), bar.settings().checkIntervalMs());
    // The release check follows 10 s after the first show.
    EXPECT_TRUE(bar.parts().newReleaseWindow().checkTimer().isActive());
    EXPECT_EQ(bar.parts().newReleaseWindow().checkTimer().interval(), ReleaseCheck::kDelayMs);
}

// The tip's menu reaches the session: a failed device is acknowledged, an
// answering one goes into maintenance, and both tiles and tips say so.
TEST_F(ProgramPartsTest, TheTipsMenuAcknowledgesAndSetsMaintenance) {
    MainWindow& bar = checked(kDevices);
    ASSERT_EQ(bar.tileState(3), TileState::Dead);
    DeviceTipWindow* tip = bar.tipWindow();
    const auto openTip = [&](int device) {
        // Clicks the centre of the device's tile rectangle; a tile at left 40 with width 20 and
        // top 0 with height 10 is clicked at (50, 5).
        const PixelRect tile = bar.layout().tiles()[static_cast<std::size_t>(device)];
        QTest::mouseClick(&bar, Qt::LeftButton, {},
                          QPoint(tile.left + tile.width / 2, tile.top + tile.height / 2));
        EXPECT_TRUE(tip->isVisible());
    };
    // Finds a menu entry by its exact caption; nullptr means the tip's menu does not offer it for
    // the device that is open.
    const auto entry = [&](const char* caption) -> QAction* {
        for (QAction* action : tip->menu().actions())
            if (action->text() == QString::fromLatin1(caption))
                return action;
        return nullptr;
    };

    openTip(3);
    ASSERT_NE(entry("Acknowledge"), nullptr);
    entry("Acknowledge")->trigger();
    EXPECT_EQ(bar.tileMark(3), TileMark::Acknowledged);
    EXPECT_TRUE(hasLine(bar, "DEVICE ACKNOWLEDGED: Nowhere"));
    openTip(3);
    // Once a device is acknowledged, its menu no longer offers Acknowledge.
    EXPECT_EQ(entry("Acknowledge"), nullptr) << "acknowledged twice";
    ASSERT_EQ(tip->quietLines().size(), 1);
    EXPECT_TRUE(tip->quietLines()[0].startsWith(QStringLiteral("acknowledged at ")));
    tip->closeTip(false);

    openTip(0);
    EXPECT_EQ(entry("Acknowledge"), nullptr) << "Here answers";
    ASSERT_NE(entry("Maintenance for 1 h"), nullptr);
    entry("Maintenance for 1 h")->trigger();
    EXPECT_EQ(bar.tileMark(0), TileMark::Maintenance);
    ASSERT_EQ(bar.settings().maintenance.size(), 1u);
    const MaintenanceWindow& window = bar.settings().maintenance.front();
    EXPECT_EQ(window.device, "Here");
    EXPECT_TRUE(window.oneOff);
    // The one-off window is written to the settings file right away as a Maintenance= line
    // carrying the same until text that the tip later shows.
    const std::string until = MaintenanceWindow::timeText(window.until);
    EXPECT_NE(folder.read("TallyLamp.ini").find("Maintenance=Here,until " + until + "\r\n"),
              std::string::npos);
    openTip(0);
    EXPECT_EQ(tip->quietLines(), QStringList(QString::fromStdString("maintenance until " + until)));
}

TEST_F(ProgramPartsTest, SettingsTestButtonsSendThroughTheGateway) {
    LocalHttpServer gateway{
        [](const std::string&) { return LocalHttpServer::Answer::page(200, "Success"); }};
    ::setenv("TALLYLAMP_WEB_HOST", gateway.address().c_str(), 1);
    MainWindow& bar = checked(kDevices);
    ::unsetenv("TALLYLAMP_WEB_HOST");
    SettingsDialog& dialog = bar.parts().settingsDialog();
    dialog.openSettings();
    // Set after the dialog opens; the request targets below show that the test buttons send to
    // these values.
    bar.settings().emailAddr = "ops@example.org";
    bar.settings().smsNum = "0123";
    for (const char* button : {"testEMail", "testSms"})
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(button)),
                          Qt::LeftButton);
    // The indexes below assume the e-mail request arrives first and the SMS request second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.requestLines().size() == 2; }, 10000));
    const auto targets = gateway.decodedTargets();
    EXPECT_EQ(targets[0].rfind("/cgi-bin/userc.pl?", 0), 0u) << targets[0];
    EXPECT_NE(targets[0].find("ops@example.org"), std::string::npos) << targets[0];
    EXPECT_NE(targets[1].find("0123"), std::string::npos) << targets[1];
    // Both sends log the gateway's page text, "Success", so exactly two lines must end with it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::count_if(bar.eventLog().lines().begin(), bar.eventLog().lines().end(),
                                 [](const std::string& l) {
                                     return l.ends_with("NOTIFICATION: Success.");
                                 }) == 2;
        },
        10000));
    dialog.hide();

    // A status e-mail after the alert pass (as after a reboot) still names
    // the device that failed in the last cycle.
    ASSERT_TRUE(bar.alertState().failedNow.empty());
    bar.parts().sendStatusEmail();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.requestLines().size() == 3; }, 10000));
    EXPECT_NE(gateway.decodedTargets()[2].find("Nowhere|nosuchhost.invalid|Unknown|Failed|"),
              std::string::npos)
        << gateway.decodedTargets()[2];
}

TEST_F(ProgramPartsTest, NoCycleStartsWhileABlockingWindowIsOpen) {
    MainWindow& bar = checked(kDevices);
    // Unknown is a marker: any cycle that ran would turn this answering device back to OK.
    bar.setTileState(0, TileState::Unknown);
    bar.parts().about().show();
    // Check Now is triggered while the About window is open.
    bar.action(QStringLiteral("Check Now"))->trigger();
    // A cycle frames its first batch before the command returns: none did.
    EXPECT_FALSE(bar.isChecking());
    EXPECT_EQ(bar.tileState(0), TileState::Unknown);
    bar.parts().about().hide();
    bar.action(QStringLiteral("Check Now"))->trigger();
    // With the About window hidden, the same command starts a cycle and the marker turns back to
    // OK.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.tileState(0) == TileState::OK; }, 5000));
}

TEST_F(ProgramPartsTest, ExitDuringACheckEndsCleanlyAndSaves) {
    MainWindow& bar = started(kDevices);
    // started() does not wait, so the first cycle's pings are still out when Exit is triggered.
    ASSERT_TRUE(bar.isChecking());
    QSignalSpy ended(&bar, &MainWindow::programEnded);
    bar.action(QStringLiteral("Exit"))->trigger();
    // Checked right after trigger(), so programEnded must be emitted before the command returns,
    // and only once.
    ASSERT_EQ(ended.count(), 1);
    EXPECT_FALSE(bar.checkTimer().isActive());
    EXPECT_NE(folder.read("TallyLamp.ini").find("Device=Nowhere,nosuchhost.invalid"),
              std::string::npos);
    main.reset(); // the pings still out are given up
}

TEST_F(ProgramPartsTest, QuietPeriodIsOneTimerOfTheRebootSchedule) {
    MainWindow& bar = checked(kDevices);
    ProgramParts& parts = bar.parts();
    // After a normal first cycle the quiet timer is idle until restartQuietPeriod is called.
    EXPECT_FALSE(parts.quietTimer().isActive());
    parts.schedule().restartQuietPeriod();
    EXPECT_TRUE(parts.quietTimer().isActive());
    // A single shot: the quiet period ends once rather than repeating.
    EXPECT_TRUE(parts.quietTimer().isSingleShot());
    EXPECT_EQ(parts.quietTimer().interval(), RebootSchedule::kQuietPeriodMs);
    EXPECT_TRUE(parts.schedule().isQuietPeriodRunning());
}

TEST_F(ProgramPartsTest, MenuCommandsReachTheirParts) {
    MainWindow& bar = checked(kDevices);
    bar.action(QStringLiteral("Suspend Alarms"))->trigger();
    EXPECT_TRUE(bar.parts().dispatcher().alarmsSuspended());
    // Suspend Alarms toggles, so the second trigger turns alarms back on.
    bar.action(QStringLiteral("Suspend Alarms"))->trigger();
    EXPECT_FALSE(bar.parts().dispatcher().alarmsSuspended());
    bar.action(QStringLiteral("Print Current Device Status"))->trigger();
    EXPECT_TRUE(hasLine(bar, "PRINTING: Device Status"));
    // No printer here: the report lands beside the settings file.
    EXPECT_TRUE(hasLine(bar, "PRINTING: No printer, saved as")) << bar.eventLog().lines().back();
    // The program folder holds the settings file in this portable layout, so the PDF report is
    // expected there.
    EXPECT_GT(std::filesystem::file_size(folder.path() / "Device Status Report.pdf"), 0u);
}

// std::getline drops each newline, so a journal entry whose line breaks were escaped as \r\n text
// stays a single entry.
std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(ProgramPartsTest, JournalRecordsBoxesTilesLogLinesAndWindows) {
    const std::string path = (folder.path() / "journal.txt").string();
    // Given a path, the journal opens that file and reports active.
    Journal journal(path);
    ASSERT_TRUE(journal.active());
    // Each box goes into the journal and is still passed on to the recording UI, as the last UI
    // call shows.
    JournalMessageBoxes boxes(ui, journal);
    // CR, LF and backslash are escaped in the journal, so "Line one\r\nback\slash" is written on
    // one line as "Line one\\r\\nback\\\\slash".
    boxes.error("Line one\r\nback\\slash");
    EXPECT_EQ(ui.calls.back(), "error: Line one\r\nback\\slash"); // still shown
    boxes.alert(AlertBoxKind::Failure, AlertBoxLook::Warning, "Device failure: A.");
    boxes.alert(AlertBoxKind::Failure, AlertBoxLook::Warning, "Device failure: B.");
    EXPECT_EQ(ui.calls.back(), "warning: Device failure: B.");
    journal.tileChanged(3, TileState::Dead);
    journal.logLine("14:05:32:> TALLYLAMP: Started.");
    QWidget window;
    window.setWindowTitle(QStringLiteral("Event Log"));
    // The journal works as an event filter: showing a window writes a WINDOW line with the
    // window's title.
    window.installEventFilter(&journal);
    window.show();
    EXPECT_EQ(linesOf(path),
              (std::vector<std::string>{
                  "BOX error Line one\\r\\nback\\\\slash",
                  // a text that replaced an open box's is there too
                  "BOX warning Device failure: A.", "BOX warning Device failure: B.", "TILE 3 Dead",
                  "LOG 14:05:32:> TALLYLAMP: Started.", "WINDOW Event Log shown"}));

    // With no path the journal is inactive, and logLine on it is accepted and writes nothing.
    Journal silent(std::nullopt);
    EXPECT_FALSE(silent.active());
    silent.logLine("nothing");
}

// A share that has stopped answering, next to one that answers: the bar's
// own timers keep firing while the disk check waits out the hung one, and the
// hung share is reported as unknown, never as low on disk.
TEST_F(ProgramPartsTest, AHungShareNeitherFreezesTheBarNorReadsAsLow) {
    HungMount hung;
    // Skips when the hung mount cannot be set up on this machine; skipReason tells why.
    if (!hung.ready())
        GTEST_SKIP() << hung.skipReason();
    const std::string settings = "[Tally Lamp 2.20]\r\n"
                                 "Device=Hung,127.0.0.1,No,mb<100," +
                                 hung.path() +
                                 ",No,\r\n"
                                 "Device=Local,127.0.0.1,No,mb<1," +
                                 folder.path().string() + ",No,\r\n";
    MainWindow& bar = window();
    // A 100 ms heartbeat on the bar's own event loop; the longest gap between beats shows whether
    // the disk check blocked the loop.
    QTimer beat(&bar);
    beat.setInterval(100);
    QElapsedTimer sinceLastBeat;
    qint64 longestGap = 0;
    int beats = 0;
    QObject::connect(&beat, &QTimer::timeout, &bar, [&] {
        // restart() returns the milliseconds since the previous beat (or since start() for the
        // first beat) and resets the clock.
        longestGap = std::max(longestGap, sinceLastBeat.restart());
        ++beats;
    });
    sinceLastBeat.start();
    beat.start();
    started(settings);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar.isChecking(); }, 20000));
    beat.stop();

    // The hung share was waited for (2 s) without blocking the event loop.
    EXPECT_GE(beats, 10);
    EXPECT_LT(longestGap, 1000) << "the window stopped for " << longestGap << " ms";
    // Zero byte figures stand for an unknown disk, while the ping keeps the tile OK.
    EXPECT_EQ(bar.diskFigures(0), (DiskFigures{"Hung", "127.0.0.1", 0, 0}));
    EXPECT_EQ(bar.tileState(0), TileState::OK);
    EXPECT_EQ(bar.diskFigures(1).name, "Local");
    EXPECT_EQ(bar.diskFigures(1).host, "127.0.0.1");
    // The local share reports real figures, and neither share raises a low-disk alert or log line.
    EXPECT_GT(bar.diskFigures(1).totalBytes, 0);
    EXPECT_EQ(bar.alertState().lowDiskNow, "");
    EXPECT_FALSE(hasLine(bar, "LOW DISK")) << bar.eventLog().lines().back();
}

} // namespace
} // namespace tally::test
