/*
 * Drives the bar's main window through the program-folder fixture, which supplies the folder, the
 * recorded message boxes (ui.calls, answered by ui.confirmAnswer), the placement store, the sound
 * fake and the start helpers. started(text) puts text in the settings file first; started("")
 * leaves the folder's file as it is, or absent. checked() is used where a finished cycle is
 * needed. Tests that start again in a loop call main.reset() first, so each pass builds a new
 * window. Every log line carries the stamp 14:05:32, so lines are compared whole.
 */
#include "ProgramFolderFixture.h"
#include "app/ProgramParts.h"
#include "core/SettingsFile.h"
#include "ui/DeviceDialog.h"
#include "ui/DeviceEditorWindow.h"
#include "ui/DeviceTipWindow.h"
#include "ui/EventLogWindow.h"
#include "ui/NewReleaseWindow.h"
#include "ui/SettingsDialog.h"

#include <cstring>
#include <functional>
#include <zip.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace tally::test {
namespace {

using MainWindowTest = ProgramFolderFixture;

// Integer halves, so a tile 32 wide at left 0 gives x 16; clicks and hint lookups aim there.
QPoint centreOf(const PixelRect& rect) {
    return {rect.left + rect.width / 2, rect.top + rect.height / 2};
}

TEST_F(MainWindowTest, StartupTimerRunsTheSequenceOnceAfterOneSecond) {
    // The settings file is written before the window is made, so the start sequence finds the four
    // lines.
    folder.write("TallyLamp.ini", kFourLines);
    MainWindow& bar = window();
    // Before show, only the one-shot startup timer is armed, at 1000 ms, and colour keying is
    // still on.
    EXPECT_TRUE(bar.startupTimer().isActive());
    EXPECT_EQ(bar.startupTimer().interval(), 1000);
    EXPECT_TRUE(bar.colourKeying());
    bar.show();
    // Right after show only the start line is logged; the devices come when the timer fires.
    ASSERT_EQ(bar.eventLog().lines().size(), 1u);
    EXPECT_EQ(bar.eventLog().lines()[0], "14:05:32:> TALLYLAMP: Started.");
    // kFourLines makes four tiles once the sequence has run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.tileCount() == 4; }, 5000));
    // After the sequence the startup timer is idle, keying is off and the periodic check timer
    // runs.
    EXPECT_FALSE(bar.startupTimer().isActive());
    EXPECT_FALSE(bar.colourKeying());
    EXPECT_TRUE(bar.checkTimer().isActive());
    EXPECT_EQ(bar.windowTitle(), QStringLiteral("Tally Lamp v2.22"));
    EXPECT_TRUE(bar.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(bar.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(bar.windowFlags().testFlag(Qt::Tool)); // no taskbar button
}

TEST_F(MainWindowTest, PlacementIsRestoredAtStartAndStoredAtTheEnd) {
    // A stored placement is applied when the bar starts.
    placement.stored = WindowPlacement{120, 80, true};
    MainWindow& bar = started();
    EXPECT_EQ(bar.pos(), QPoint(120, 80));
    bar.move(200, 90);
    // Exit stores the position the bar has at that moment, not the one it started with.
    bar.action(QStringLiteral("Exit"))->trigger();
    EXPECT_EQ(placement.stored, std::optional<WindowPlacement>(WindowPlacement{200, 90, true}));
    // The preview the settings dialog shows: the vertical head, Dead, OK, tail.
    const auto preview = bar.skinCatalog().previewBitmaps();
    ASSERT_EQ(preview.size(), 4u);
    EXPECT_TRUE(preview[1].ends_with("/opus/vDead.bmp"));
    EXPECT_TRUE(preview[3].ends_with("/opus/vPart2.bmp"));
}

TEST_F(MainWindowTest, WithoutASettingsFileWarnsAndRunsOnDefaults) {
    // With no settings file the first box is a warning, not an error, and the program carries on.
    MainWindow& bar = started("");
    // The box says where it looked and what to copy there.
    EXPECT_EQ(ui.calls.front(), std::string("warning: ") + SettingsFile::kCannotReadText +
                                    "\r\nLooked for " + folder.pathOf("TallyLamp.ini") +
                                    "; an example to copy there is " +
                                    folder.pathOf("sample/TallyLamp.ini"));
    EXPECT_EQ(bar.tileCount(), 0);
    // Nothing was read, so the settings equal a default-built Settings.
    EXPECT_EQ(bar.settings(), Settings());
    // Head and tail only.
    EXPECT_EQ(bar.size(), QSize(bar.layout().barSize().width, bar.layout().barSize().height));
    // The tail starts right where the head ends.
    EXPECT_EQ(bar.layout().tail().top, bar.layout().head().height);
    EXPECT_TRUE(bar.checkTimer().isActive());
}

TEST_F(MainWindowTest, TilesAreDrawnFromTheSkinWithHints) {
    // checked() waits for a cycle, so the loopback devices have answered before the shot is taken.
    MainWindow& bar = checked();
    ASSERT_EQ(bar.tileCount(), 4);
    // The third entry is a gap, which keeps its Space tile whatever the cycle finds.
    const std::vector<TileState> states = {TileState::OK, TileState::OK, TileState::Space,
                                           TileState::OK};
    const QImage shot = bar.grab().toImage();
    const QImage answered(QString::fromLatin1(TALLY_DEFAULT_SKIN "/vOK.bmp"));
    const QImage space(QString::fromLatin1(TALLY_DEFAULT_SKIN "/vSpace.bmp"));
    for (int device = 0; device < 4; ++device) {
        const auto index = static_cast<std::size_t>(device);
        EXPECT_EQ(bar.tileState(device), states[index]) << device;
        const PixelRect& tile = bar.layout().tiles()[index];
        // A gap is drawn from vSpace, every answering device from vOK.
        const QImage& expected = states[index] == TileState::Space ? space : answered;
        EXPECT_EQ(tile.height, expected.height()) << device;
        const QPoint middle(tile.width / 2, tile.height / 2);
        // Only the middle pixel of each tile is compared, against the middle of the bitmap it is
        // drawn from.
        EXPECT_EQ(shot.pixelColor(middle + QPoint(tile.left, tile.top)).rgb(),
                  expected.pixelColor(middle).rgb())
            << device;
    }
    // A tile's hint is its device's name; a gap and the head have none.
    EXPECT_EQ(bar.hintAt(centreOf(bar.layout().tiles()[1])), QStringLiteral("There"));
    EXPECT_EQ(bar.hintAt(centreOf(bar.layout().tiles()[2])), QString());
    EXPECT_EQ(bar.hintAt(centreOf(bar.layout().head())), QString());
    bar.showHighlighter(0, 1);
    // While the highlighter stands on a tile, its hint reads :CHECKING:; the other tiles keep
    // their names.
    EXPECT_EQ(bar.hintAt(centreOf(bar.layout().tiles()[1])), QStringLiteral(":CHECKING:"));
    EXPECT_EQ(bar.hintAt(centreOf(bar.layout().tiles()[3])), QStringLiteral("Named"));
    // The highlighter's dotted frame is drawn over the first tile's top edge.
    const QRect frame = bar.highlighterRect();
    // A second shot with the highlighter drawn, compared with the earlier one.
    const QImage framed = bar.grab().toImage();
    int orange = 0;
    // Counts the columns along the frame's top row whose pixel changed from the first shot.
    for (int x = frame.left(); x <= frame.right(); ++x)
        orange += framed.pixelColor(x, frame.top()) != shot.pixelColor(x, frame.top()) ? 1 : 0;
    // At least a quarter of the row must differ; a dotted frame changes only some of its pixels.
    EXPECT_GE(orange, frame.width() / 4);
}

// A menu entry's caption as read, without its mnemonic mark.
QString caption(const QAction& entry) {
    // QString is copied first because remove changes the string in place.
    return QString(entry.text()).remove(u'&');
}

// Each entry of the menu and of its submenu has a mnemonic of its own.
TEST_F(MainWindowTest, MenuEntriesHaveDistinctMnemonics) {
    MainWindow& bar = started();
    // The submenu is reached through the action that opens it.
    const QMenu* menus[] = {&bar.menu(), bar.action(QStringLiteral("SideBar"))->menu()};
    for (const QMenu* menu : menus) {
        QStringList keys;
        for (const QAction* entry : menu->actions()) {
            if (entry->isSeparator())
                continue;
            // mnemonic gives the key after the '&' in the text, or an empty sequence when there is
            // none.
            const QKeySequence key = QKeySequence::mnemonic(entry->text());
            EXPECT_FALSE(key.isEmpty()) << entry->text().toStdString();
            keys << key.toString();
        }
        const auto count = keys.size();
        keys.removeDuplicates();
        EXPECT_EQ(keys.size(), count) << keys.join(u' ').toStdString();
    }
}

TEST_F(MainWindowTest, MenuHoldsEveryEntryInOrderWithIcons) {
    MainWindow& bar = started();
    QStringList captions;
    for (const QAction* entry : bar.menu().actions()) {
        // Separators are recorded as "-", so the joined string checks their places too.
        captions << (entry->isSeparator() ? QStringLiteral("-") : caption(*entry));
        if (!entry->isSeparator()) {
            // Every real entry must have an icon.
            EXPECT_FALSE(entry->icon().isNull()) << entry->text().toStdString();
        }
    }
    EXPECT_EQ(
        captions.join(u'|'),
        QStringLiteral("Reset Tally Lamp v2.11|Check Now|-|Edit Devices...|Reboot "
                       "Devices...|Print Current Device Status|Export History...|-|SideBar|Suspend "
                       "Alarms|Settings...|Save Settings|-|View Log...|Help...|On-Line "
                       "Help...|About...|Version History...|-|Exit"));
    QStringList inner;
    for (const QAction* entry : bar.action(QStringLiteral("SideBar"))->menu()->actions())
        inner << (entry->isSeparator() ? QStringLiteral("-") : caption(*entry));
    EXPECT_EQ(inner.join(u'|'),
              QStringLiteral("Lock SideBar|-|Horizontal SideBar|Vertical SideBar"));
    // Lock SideBar and Suspend Alarms toggle; the orientation entries act as a pair with one
    // checked.
    EXPECT_TRUE(bar.action(QStringLiteral("Lock SideBar"))->isCheckable());
    EXPECT_TRUE(bar.action(QStringLiteral("Suspend Alarms"))->isCheckable());
    EXPECT_TRUE(bar.action(QStringLiteral("Vertical SideBar"))->isChecked());
    // Choosing Horizontal unchecks Vertical.
    bar.action(QStringLiteral("Horizontal SideBar"))->trigger();
    EXPECT_TRUE(bar.action(QStringLiteral("Horizontal SideBar"))->isChecked());
    EXPECT_FALSE(bar.action(QStringLiteral("Vertical SideBar"))->isChecked());
}

TEST_F(MainWindowTest, OrientationSwitchRebuildsWithUnknownAndSpaceTiles) {
    MainWindow& bar = started();
    bar.setTileState(0, TileState::OK);
    bar.setTileState(1, TileState::Dead);
    // A gap refuses any state and stays Space.
    bar.setTileState(2, TileState::OK); // a gap never changes
    EXPECT_EQ(bar.tileState(2), TileState::Space);
    // Switching orientation rebuilds the tiles: devices go back to Unknown until checked again,
    // gaps stay Space.
    bar.action(QStringLiteral("Horizontal SideBar"))->trigger();
    EXPECT_EQ(bar.settings().orientation, Orientation::Horizontal);
    // A horizontal bar is wider than tall.
    EXPECT_GT(bar.width(), bar.height());
    EXPECT_EQ(bar.tileState(0), TileState::Unknown);
    EXPECT_EQ(bar.tileState(1), TileState::Unknown);
    EXPECT_EQ(bar.tileState(2), TileState::Space);
    // Horizontal tiles abut, each starting where the one before it ends.
    EXPECT_EQ(bar.layout().tiles()[1].left, bar.layout().tiles()[0].right());
    bar.action(QStringLiteral("Vertical SideBar"))->trigger();
    EXPECT_GT(bar.height(), bar.width());
}

TEST_F(MainWindowTest, CheckNowDuringACycleDoesNothing) {
    MainWindow& bar = started();
    // The start-up cycle is still running when started() returns.
    ASSERT_TRUE(bar.isChecking()); // the start-up cycle is out
    // Triggered while a cycle runs, Check Now must neither start nor queue another.
    bar.action(QStringLiteral("Check Now"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar.isChecking(); }, 5000));
    ASSERT_EQ(bar.tileState(0), TileState::OK);
    // A second cycle, had Check Now started one, would set the tile again.
    // Such a cycle, queued behind the running one, would start from the event
    // loop after it ended, and its loopback ping would answer within the wait.
    bar.setTileState(0, TileState::Unknown);
    QTest::qWait(200);
    EXPECT_EQ(bar.tileState(0), TileState::Unknown);
    // With no cycle running, Check Now starts one, which sets the tile to OK again.
    bar.action(QStringLiteral("Check Now"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.tileState(0) == TileState::OK; }, 5000));
}

TEST_F(MainWindowTest, ResetRestoresAnUnsavedListFromTheFile) {
    MainWindow& bar = started();
    // The extra device is in memory only, never saved.
    bar.devices().append(DeviceLine("Extra,10.1.1.1,No,,,No,"));
    bar.action(QStringLiteral("Reset Tally Lamp v2.11"))->trigger();
    EXPECT_EQ(bar.eventLog().lines().back(), "14:05:32:> TALLYLAMP RESET.");
    // Reset logs, then arms the startup timer again as at start.
    EXPECT_TRUE(bar.startupTimer().isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar.startupTimer().isActive(); }, 5000));
    // The list is read again from the file, dropping the unsaved extra device.
    EXPECT_EQ(bar.devices().size(), 4u);
    EXPECT_EQ(bar.tileCount(), 4);
}

TEST_F(MainWindowTest, ExitSavesAndKeepsTheFirstBackupAcrossRuns) {
    MainWindow& first = started();
    // The spy records programEnded and its exit code.
    QSignalSpy ended(&first, &MainWindow::programEnded);
    first.action(QStringLiteral("Exit"))->trigger();
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).toInt(), 0);
    EXPECT_EQ(first.eventLog().lines().back(), "14:05:32:> SETTINGS: Saved.");
    const std::string firstSave = folder.read("TallyLamp.ini");
    // The first save makes a backup, TallyLamp.220, equal to what it saved.
    EXPECT_EQ(folder.read("TallyLamp.220"), firstSave);
    // The placement is stored exactly once on exit.
    EXPECT_EQ(placement.saves, 1);

    main.reset();
    // A new window on the same folder reads the file the first run saved.
    MainWindow& second = started("");
    second.settings().interval = 12;
    second.action(QStringLiteral("Exit"))->trigger();
    EXPECT_NE(folder.read("TallyLamp.ini").find("Interval=12\r\n"), std::string::npos);
    // The backup is made once: the second save leaves it as the first run made it.
    EXPECT_EQ(folder.read("TallyLamp.220"), firstSave);
}

// SIGHUP reads the file again instead of ending the bar: a device the user
// added to the file appears, and the file keeps it when the bar ends.
TEST_F(MainWindowTest, HangUpTakesADeviceAddedToTheFile) {
    MainWindow& bar = checked();
    const std::string added = "Device=Added,127.0.0.3,Yes,,,No,\r\n";
    // The file is rewritten behind the running bar with one more device.
    folder.write("TallyLamp.ini", std::string(kFourLines) + added);
    // reloadSettings stands for the hang-up signal: the file is read again and a new cycle builds
    // five tiles.
    bar.reloadSettings();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.tileCount() == 5; }, 10000));
    EXPECT_EQ(bar.devices().at(4).name(), "Added");
    // The log line gives the new count and the difference from before, 5 against 4.
    EXPECT_EQ(bar.eventLog().lines().back(),
              "14:05:32:> SETTINGS: Read again, 5 devices and gaps, 1 more than before.");
    QSignalSpy ended(&bar, &MainWindow::programEnded);
    // Ending the session saves, and the save must keep the added device.
    bar.endSession();
    ASSERT_EQ(ended.count(), 1);
    EXPECT_NE(folder.read("TallyLamp.ini").find(added), std::string::npos);
}

// A file edited outside while the bar has its own unsaved change: neither
// is lost.
TEST_F(MainWindowTest, SavingBesideAnOutsideEdit) {
    MainWindow& bar = started();
    const std::string edited = std::string(kFourLines) + "Device=Added,127.0.0.3,Yes,,,No,\r\n";
    // An edit made outside the bar after it read the file.
    folder.write("TallyLamp.ini", edited);
    bar.settings().interval = 12;
    ui.calls.clear();
    bar.action(QStringLiteral("Save Settings"))->trigger();
    // The bar does not overwrite a file changed since it was read.
    EXPECT_EQ(folder.read("TallyLamp.ini"), edited);
    // Its own settings go to TallyLamp.ini.unsaved instead, and the one box tells where.
    EXPECT_NE(folder.read("TallyLamp.ini.unsaved").find("Interval=12\r\n"), std::string::npos);
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_NE(ui.calls[0].find("TallyLamp.ini.unsaved"), std::string::npos);
    // The side file is readable and writable by its owner only.
    EXPECT_EQ(std::filesystem::status(folder.path() / "TallyLamp.ini.unsaved").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A comment line stays where it was; with --settings FILE the one-time backup
// is made beside FILE, readable by its owner only.
TEST_F(MainWindowTest, SaveKeepsCommentsAndBacksUpBesideTheFileRead) {
    std::filesystem::create_directory(folder.path() / "site");
    // settingsPath plays the part of --settings FILE.
    settingsPath = folder.pathOf("site/tally.ini");
    // The header, a comment line, then kFourLines without its own header, skipped by adding its
    // length to the pointer.
    folder.write("site/tally.ini", std::string("[Tally Lamp 2.20]\r\n; the lab's devices\r\n") +
                                       (kFourLines + std::strlen("[Tally Lamp 2.20]\r\n")));
    MainWindow& bar = started("");
    ASSERT_EQ(bar.tileCount(), 4);
    bar.action(QStringLiteral("Save Settings"))->trigger();
    // After saving, the comment still follows the header, and the settings follow the comment.
    EXPECT_TRUE(folder.read("site/tally.ini")
                    .starts_with("[Tally Lamp 2.20]\r\n; the lab's devices\r\nInterval="));
    bar.action(QStringLiteral("Exit"))->trigger();
    // The backup is made in the folder of the file read, not beside the program.
    EXPECT_EQ(folder.read("site/TallyLamp.220"), folder.read("site/tally.ini"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "TallyLamp.220"));
    for (const char* name : {"site/tally.ini", "site/TallyLamp.220"})
        EXPECT_EQ(std::filesystem::status(folder.path() / name).permissions() &
                      std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << name;
}

TEST_F(MainWindowTest, AnUnreadableSettingsFileIsNotReplacedOnExit) {
    // A directory in the file's place can be opened but not read as a file.
    std::filesystem::create_directory(folder.path() / "TallyLamp.ini"); // cannot be read as a file
    MainWindow& bar = started("");
    QSignalSpy ended(&bar, &MainWindow::programEnded);
    bar.action(QStringLiteral("Exit"))->trigger();
    ASSERT_EQ(ended.count(), 1);
    // Exit only logs why nothing was saved; no error box appears.
    EXPECT_EQ(bar.eventLog().lines().back(),
              "14:05:32:> SETTINGS: Not saved, the settings file could not be read.");
    EXPECT_EQ(std::count_if(ui.calls.begin(), ui.calls.end(),
                            [](const std::string& call) { return call.starts_with("error"); }),
              0);
    // The directory is left in place and no backup is made.
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "TallyLamp.ini"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "TallyLamp.220"));
}

TEST_F(MainWindowTest, AFileWhoseReadingStoppedEarlyIsOnlyReplacedOnPurpose) {
    const std::string text =
        std::string("[Tally Lamp 2.20]\r\nThreshold=3\r\nInterval=abc\r\n") +
        "Device=Here,127.0.0.1,Yes,,/,No,\r\nDevice=There,127.0.0.2,No,,,No,\r\n";
    const std::string why =
        "14:05:32:> SETTINGS: Not saved, reading the settings file stopped at line 3 "
        "(Interval=abc).";
    // Each way out: its name for the messages, the action, and whether the program must end.
    struct WayOut {
        const char* what;
        std::function<void(MainWindow&)> take;
        bool ends;
    };
    // Exiting, ending the session and the release window's OK all try to save; none may replace a
    // file whose reading stopped early.
    const std::vector<WayOut> waysOut = {
        {"Exit", [](MainWindow& bar) { bar.action(QStringLiteral("Exit"))->trigger(); }, true},
        {"session end", [](MainWindow& bar) { bar.endSession(); }, true},
        {"release window OK",
         [](MainWindow& bar) {
             NewReleaseWindow& window = bar.parts().newReleaseWindow();
             window.showRelease("Tally Lamp v2.30 has now been released!");
             QTest::mouseClick(window.okButton(), Qt::LeftButton);
         },
         false},
    };
    for (const WayOut& way : waysOut) {
        main.reset();
        ui.calls.clear();
        // Each pass starts on the same text in a new window.
        MainWindow& bar = started(text);
        // The box adds the line where reading stopped.
        ASSERT_EQ(ui.calls.front(), std::string("warning: ") + SettingsFile::kCannotReadText +
                                        "\r\n" + folder.pathOf("TallyLamp.ini") +
                                        ":3: Interval \"abc\" is not a whole number; reading "
                                        "stops here: the lines after it are not used");
        // The device lines lie after the stopping point, so none was read.
        ASSERT_TRUE(bar.devices().empty()) << "reading stopped before the devices";
        QSignalSpy ended(&bar, &MainWindow::programEnded);
        way.take(bar);
        EXPECT_EQ(ended.count(), way.ends ? 1 : 0) << way.what;
        // The file is still the text as written, and the log gives the line and content where
        // reading stopped.
        EXPECT_EQ(folder.read("TallyLamp.ini"), text) << way.what;
        EXPECT_EQ(bar.eventLog().lines().back(), why) << way.what;
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "TallyLamp.220")) << way.what;
    }

    // A dialog's OK tells the user before it asks; "Save Settings" replaces at once.
    main.reset();
    ui.calls.clear();
    MainWindow& bar = started(text);
    // Opening the settings dialog, whose OK asks before saving.
    bar.action(QStringLiteral("Settings..."))->trigger();
    // The question is answered No.
    ui.confirmAnswer = false;
    auto* ok = bar.parts().settingsDialog().findChild<QPushButton*>(QStringLiteral("ok"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    // The question names the stopping point and warns that the whole file is replaced.
    EXPECT_EQ(ui.calls.back(),
              "confirm: The settings file holds more than this program could read: reading the "
              "settings file stopped at line 3 (Interval=abc).\r\nSaving replaces the whole file "
              "with the settings in use now.\r\n\r\nDo you wish to save changes now?");
    // Declined, so the file is unchanged.
    EXPECT_EQ(folder.read("TallyLamp.ini"), text);
    // Save Settings asks nothing and writes the settings in use: Threshold=3 is kept, and no
    // Device line, since none was read.
    bar.action(QStringLiteral("Save Settings"))->trigger();
    EXPECT_NE(folder.read("TallyLamp.ini").find("\r\nThreshold=3\r\n"), std::string::npos);
    EXPECT_EQ(folder.read("TallyLamp.ini").find("Device="), std::string::npos);
    bar.action(QStringLiteral("Exit"))->trigger(); // the file is the program's own now
    // Once replaced, the file is read as the program's own, so Exit saves normally.
    EXPECT_EQ(bar.eventLog().lines().back(), "14:05:32:> SETTINGS: Saved.");
}

TEST_F(MainWindowTest, TheSessionEndsEvenWhenTheSettingsCannotBeSaved) {
    MainWindow& bar = started();
    std::filesystem::remove(folder.path() / "TallyLamp.ini");
    // The file is swapped for a directory after start, so the save on session end fails.
    std::filesystem::create_directory(folder.path() / "TallyLamp.ini"); // the save must fail
    ui.calls.clear();
    QSignalSpy ended(&bar, &MainWindow::programEnded);
    bar.endSession();
    ASSERT_EQ(ended.count(), 1); // no box waits for an answer nobody gives
    // The failure shows no box; it is only logged.
    EXPECT_TRUE(ui.calls.empty());
    // The log line starts with the reason's usual prefix.
    EXPECT_NE(bar.eventLog().lines().back().find("SETTINGS: Not saved, "), std::string::npos);
}

TEST_F(MainWindowTest, FatalStartsEndTheProgramWithExitCodeZero) {
    struct FatalCase {
        const char* what;
        std::string settings;
        bool removeSkins;
        std::string message;
    };
    // A header of another program, and a folder with no skin, each stop the start.
    const std::vector<FatalCase> cases = {
        {"foreign header", "[Other 1.10]\r\n", false,
         std::string("error: ") + SettingsFile::kVersionErrorText},
        {"no skins", kFourLines, true, std::string("error: ") + SkinCatalog::kNoSkinsText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        main.reset();
        ui.calls.clear();
        // Removing opus, the default skin, leaves no skin to draw with.
        if (c.removeSkins)
            std::filesystem::remove_all(skinsFolder() / "opus");
        folder.write("TallyLamp.ini", c.settings);
        // The window is made first so the spy can watch programEnded before the start runs.
        window();
        QSignalSpy ended(main.get(), &MainWindow::programEnded);
        started(c.settings);
        ASSERT_EQ(ended.count(), 1);
        // A fatal start still ends with exit code 0.
        EXPECT_EQ(ended.at(0).at(0).toInt(), 0);
        // The error box named for the case was shown.
        EXPECT_NE(std::find(ui.calls.begin(), ui.calls.end(), c.message), ui.calls.end());
        // No check timer runs after a fatal start.
        EXPECT_FALSE(main->checkTimer().isActive());
        // Nothing was saved over the file.
        EXPECT_EQ(folder.read("TallyLamp.ini"), c.settings); // nothing saved
    }
}

TEST_F(MainWindowTest, ResumingAlarmsStopsTheSoundAndSuspendingDoesNot) {
    MainWindow& bar = started();
    QAction* suspend = bar.action(QStringLiteral("Suspend Alarms"));
    // Suspending asks nothing of the sound player.
    suspend->trigger();
    EXPECT_TRUE(bar.commands().alarmsSuspended());
    EXPECT_TRUE(sound.calls.empty());
    // Resuming stops any sound, exactly once.
    suspend->trigger();
    EXPECT_FALSE(bar.commands().alarmsSuspended());
    EXPECT_EQ(sound.calls, std::vector<std::string>{"stop sound"});
}

TEST_F(MainWindowTest, WindowCommandsLogAndWaitForTheCycle) {
    MainWindow& bar = started();
    // Ten windows belong to the program, each open command showing one of them.
    ASSERT_EQ(bar.programWindows().size(), 10u);
    struct Command {
        const char* caption;
        std::string logLine;
        QString title;
    };
    const std::vector<Command> commands = {
        {"Edit Devices...", "EDIT DEVICES: Window Active", QStringLiteral("Device Editor")},
        {"Reboot Devices...", "REBOOT DEVICES: Window Active", QStringLiteral("Reboot Devices")},
        {"Settings...", "SETTINGS: Window Active", QStringLiteral("Settings")},
        {"View Log...", "LOG: Window Active", QStringLiteral("Event Log")},
        {"About...", "ABOUT: Window Active", QStringLiteral("About")},
        {"Version History...", "VERSION HISTORY: Window Active", QStringLiteral("Version History")},
    };
    for (const auto& c : commands) {
        // A cycle seems under way while the highlighter shows; the single shot hides it 30 ms
        // later, and the command must wait that out before its window opens.
        bar.showHighlighter(0, 1);
        QTimer::singleShot(30, &bar, [&] { bar.hideHighlighter(); });
        bar.action(QString::fromLatin1(c.caption))->trigger();
        EXPECT_FALSE(bar.isChecking()) << c.caption; // waited for the cycle
        // Each command logs its Window Active line last.
        EXPECT_EQ(bar.eventLog().lines().back(), "14:05:32:> " + c.logLine + ".") << c.caption;
        const auto shown =
            std::find_if(bar.programWindows().begin(), bar.programWindows().end(),
                         [&](QWidget* w) { return w->isVisible() && w->windowTitle() == c.title; });
        EXPECT_NE(shown, bar.programWindows().end()) << c.caption;
        // Every one of these windows blocks the cycle while shown, except the version history.
        EXPECT_EQ(bar.cycleBlockingWindowVisible(), c.title != QStringLiteral("Version History"))
            << c.caption;
        if (shown != bar.programWindows().end())
            (*shown)->hide();
    }
}

// The largest dialogs are made when first opened; a run that never opens them keeps none.
TEST_F(MainWindowTest, DialogsMadeWhenFirstOpenedBlockTheCycleWhileShown) {
    MainWindow& bar = started();
    // Lists the bar's child widgets that are windows with the given title.
    const auto windowsTitled = [&bar](const QString& title) {
        QList<QWidget*> found = bar.findChildren<QWidget*>();
        found.removeIf(
            [&](const QWidget* w) { return !w->isWindow() || w->windowTitle() != title; });
        return found;
    };
    const std::pair<const char*, QString> dialogs[] = {
        {"Edit Devices...", QStringLiteral("Device Editor")},
        {"Settings...", QStringLiteral("Settings")},
    };
    for (const auto& [caption, title] : dialogs) {
        // Neither dialog exists before it is first opened.
        EXPECT_TRUE(windowsTitled(title).isEmpty()) << caption;
        EXPECT_FALSE(bar.cycleBlockingWindowVisible()) << caption;
        bar.action(QString::fromLatin1(caption))->trigger();
        const QList<QWidget*> made = windowsTitled(title);
        // The first open makes exactly one window, shown and blocking the cycle.
        ASSERT_EQ(made.size(), 1) << caption;
        EXPECT_TRUE(made.front()->isVisible()) << caption;
        EXPECT_TRUE(bar.cycleBlockingWindowVisible()) << caption;
        made.front()->hide();
        // Hiding it lifts the block.
        EXPECT_FALSE(bar.cycleBlockingWindowVisible()) << caption;
        bar.action(QString::fromLatin1(caption))->trigger();
        // A second open shows the same window again rather than making another.
        EXPECT_EQ(windowsTitled(title), made) << caption << ": the same window again";
        made.front()->hide();
    }
}

TEST_F(MainWindowTest, EventLogWindowListsTheLinesOnLightYellow) {
    MainWindow& bar = started();
    // Saving adds a line, so the log shows three.
    bar.action(QStringLiteral("Save Settings"))->trigger();
    bar.action(QStringLiteral("View Log..."))->trigger();
    EventLogWindow* log = bar.eventLogWindow();
    EXPECT_TRUE(log->isVisible());
    EXPECT_EQ(log->windowTitle(), QStringLiteral("Event Log"));
    EXPECT_EQ(log->size(), QSize(484, 247));
    // The list's base colour is light yellow, RGB 255, 255, 176.
    EXPECT_EQ(log->list()->palette().color(QPalette::Base), QColor(255, 255, 176));
    QStringList shown;
    for (int row = 0; row < log->list()->count(); ++row)
        shown << log->list()->item(row)->text();
    EXPECT_EQ(shown, QStringList({QStringLiteral("14:05:32:> TALLYLAMP: Started."),
                                  QStringLiteral("14:05:32:> SETTINGS: Saved."),
                                  QStringLiteral("14:05:32:> LOG: Window Active.")}));
    QTest::mouseClick(log->okButton(), Qt::LeftButton);
    EXPECT_FALSE(log->isVisible());
    // OK only hides the window; its lines stay.
    EXPECT_EQ(log->list()->count(), 3);
}

TEST_F(MainWindowTest, ClickOnATileOpensItsTipAndAClickOnTheTipClosesIt) {
    MainWindow& bar = checked();
    bar.move(300, 200);
    // 10 GiB in all, 3 GiB free, shown as 70 and 3 gb free.
    bar.setDiskFigures(0, DiskFigures{"Here", "127.0.0.1", 10737418240, 3221225472});
    // The gap's figures are blank, and a click on a gap opens no tip.
    bar.setDiskFigures(2, DiskFigures{" ", " ", 0, 0});
    DeviceTipWindow* tip = bar.tipWindow();
    const QPoint onGap = centreOf(bar.layout().tiles()[2]);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, onGap);
    EXPECT_FALSE(tip->isVisible());

    const QPoint onTile = centreOf(bar.layout().tiles()[0]);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, onTile);
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->contents().name(), "Here");
    EXPECT_EQ(tip->contents().gaugePercent(), 70);
    EXPECT_EQ(tip->contents().freeSpaceText(), "3 gb free");
    // The tip closes on its own by timer.
    EXPECT_TRUE(tip->closeTimerActive());
    // The bar stops being topmost while the tip with disk figures shows, so the tip stays in
    // front.
    EXPECT_FALSE(bar.topMost()); // the tip with disk figures stays in front
    // Top right corner two pixels right of and above the pointer.
    const QPoint pointer = bar.pos() + onTile;
    // The tip's right edge is 2 pixels right of the pointer and its top 2 pixels above it.
    EXPECT_EQ(tip->geometry().left() + tip->width(), pointer.x() + 2);
    EXPECT_EQ(tip->geometry().top(), pointer.y() - 2);

    // A click on the tip closes it, stops its timer and makes the bar topmost again.
    QTest::mouseClick(tip, Qt::LeftButton, {}, QPoint(10, 10)); // on the name
    EXPECT_FALSE(tip->isVisible());
    EXPECT_FALSE(tip->closeTimerActive());
    EXPECT_TRUE(bar.topMost());
}

TEST_F(MainWindowTest, TheTipChartsTheLastChecksOfItsTilesHostInTheSkinsColours) {
    MainWindow& bar = checked();
    const LatencyHistory& history = bar.parts().cycle().history();
    // The cycle run by checked() left one check for this host.
    ASSERT_EQ(history.checksOf("127.0.0.2").size(), 1u);
    bar.setDiskFigures(1, DiskFigures{"There", "127.0.0.2", 0, 0});
    QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(bar.layout().tiles()[1]));
    DeviceTipWindow* tip = bar.tipWindow();
    ASSERT_TRUE(tip->isVisible());
    // The tip's strip repeats the history's summary line for the tile's host.
    EXPECT_EQ(tip->strip().line(), history.summaryOf("127.0.0.2").line());
    ASSERT_EQ(tip->strip().bars().size(), 1u);
    // The single bar is marked as answered, drawn in the skin's green.
    EXPECT_EQ(tip->strip().bars().front().mark, LatencyStrip::Mark::Answered);
    // The default skin's lamps: green for answered, red for failed.
    EXPECT_GT(tip->answeredColour().green(), tip->answeredColour().red());
    EXPECT_GT(tip->failedColour().red(), tip->failedColour().green());
}

TEST_F(MainWindowTest, DraggingTheBarOpensNoTip) {
    MainWindow& bar = started();
    bar.move(300, 200);
    bar.setDiskFigures(0, DiskFigures{"Here", "127.0.0.1", 0, 0});
    const QPoint onTile = centreOf(bar.layout().tiles()[0]);
    QTest::mousePress(&bar, Qt::LeftButton, {}, onTile);
    // A move with the left button held, sent straight to the bar to drag it by 6, 4.
    QMouseEvent drag(QEvent::MouseMove, QPointF(onTile + QPoint(6, 4)),
                     QPointF(bar.mapToGlobal(onTile + QPoint(6, 4))), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(&bar, &drag);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, onTile + QPoint(6, 4));
    // The bar moved by the drag's offset.
    EXPECT_EQ(bar.pos(), QPoint(306, 204));
    // A release after a drag opens no tip.
    EXPECT_FALSE(bar.tipWindow()->isVisible());
}

TEST_F(MainWindowTest, MissingBitmapsGiveEmptyTilesOfTheUsualSize) {
    // The thin skin has three good bitmaps and a vDead that is not a bitmap; the others are
    // missing.
    std::filesystem::create_directories(skinsFolder() / "thin");
    for (const char* name : {"vPart1.bmp", "vPart2.bmp", "vOK.bmp"})
        std::filesystem::copy(std::filesystem::path(TALLY_DEFAULT_SKIN) / name,
                              skinsFolder() / "thin" / name);
    folder.write("skins/thin/vDead.bmp", "not a bitmap");
    MainWindow& bar = started(std::string(kFourLines) + "Skin=thin\r\n");
    ASSERT_EQ(bar.skinCatalog().current(), std::optional<std::string>("thin"));
    ASSERT_EQ(bar.tileCount(), 4);
    // The tiles still take 32 by 24 pixels.
    EXPECT_EQ(bar.layout().tiles()[0].width, 32);
    EXPECT_EQ(bar.layout().tiles()[0].height, 24);
    bar.setTileState(0, TileState::Dead);
    bar.setTileState(1, TileState::OK);
    // Drawing missing and unreadable bitmaps still gives a picture.
    EXPECT_FALSE(bar.grab().isNull());
}

TEST_F(MainWindowTest, ACheckCycleInstallsWaitingSkinArchives) {
    MainWindow& bar = checked();
    int error = 0;
    // An archive with one entry, vOK.bmp, put in the skins folder.
    zip_t* archive = zip_open((skinsFolder() / "blue.zip").string().c_str(), ZIP_CREATE, &error);
    ASSERT_NE(archive, nullptr);
    const std::string bytes = "bitmap";
    // zip_source_buffer is given 0 for freeing, so the bytes are read at zip_close and must stay
    // alive until then.
    zip_file_add(archive, "vOK.bmp", zip_source_buffer(archive, bytes.data(), bytes.size(), 0), 0);
    ASSERT_EQ(zip_close(archive), 0);
    // The next cycle looks for waiting archives.
    bar.action(QStringLiteral("Check Now"))->trigger();
    // Unpacked on a thread of its own, then told on this one.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !ui.calls.empty() && ui.calls.back() == "info: blue skin has been installed!";
        },
        10000));
    // The archive is unpacked into a folder named after it.
    EXPECT_EQ(folder.read("skins/blue/vOK.bmp"), "bitmap");
}

// A zip archive of every bitmap of the default skin, each filled with one colour.
void writeSkinArchive(const std::filesystem::path& archivePath, const QColor& colour) {
    int error = 0;
    zip_t* archive = zip_open(archivePath.string().c_str(), ZIP_CREATE, &error);
    ASSERT_NE(archive, nullptr);
    // All images are encoded first and kept here, since zip_source_buffer reads them only at
    // zip_close.
    std::vector<QByteArray> contents;
    for (const auto& entry : std::filesystem::directory_iterator(TALLY_DEFAULT_SKIN)) {
        QImage image(QString::fromStdString(entry.path().string()));
        image.fill(colour);
        // Each QBuffer writes into the element just added; it is destroyed at the end of the pass,
        // before any later emplace_back can move that element.
        QBuffer buffer(&contents.emplace_back());
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "BMP"));
    }
    auto content = contents.begin();
    // A second walk of the same folder pairs each name with its encoded image, in the same order
    // as the first.
    for (const auto& entry : std::filesystem::directory_iterator(TALLY_DEFAULT_SKIN)) {
        zip_file_add(archive, entry.path().filename().string().c_str(),
                     zip_source_buffer(archive, content->constData(),
                                       static_cast<zip_uint64_t>(content->size()), 0),
                     0);
        ++content;
    }
    ASSERT_EQ(zip_close(archive), 0);
}

TEST_F(MainWindowTest, ASkinInstalledWhileRunningCanBeChosenPreviewedAndSaved) {
    const QColor blue(20, 40, 200);
    MainWindow& bar = checked();
    // Every bitmap filled with one blue, so any pixel of any tile shows it.
    writeSkinArchive(skinsFolder() / "blue.zip", blue);
    bar.action(QStringLiteral("Check Now"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !ui.calls.empty() && ui.calls.back() == "info: blue skin has been installed!";
        },
        10000));

    bar.action(QStringLiteral("Settings..."))->trigger();
    SettingsDialog& dialog = bar.parts().settingsDialog();
    const QList<QListWidgetItem*> found =
        dialog.skinsList().findItems(QStringLiteral("blue"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    // Page 7 is the eighth tab, the skins page.
    dialog.pages().setCurrentIndex(7);
    // Clicking the item's centre selects blue, and the preview is drawn from it.
    QTest::mouseClick(dialog.skinsList().viewport(), Qt::LeftButton, {},
                      dialog.skinsList().visualItemRect(found.front()).center());
    for (const QLabel* picture : dialog.previewPictures()) {
        ASSERT_FALSE(picture->pixmap().isNull());
        // Pixel 2, 2 lies inside each preview picture.
        EXPECT_EQ(picture->pixmap().toImage().pixelColor(2, 2), blue);
    }

    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("ok"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton); // the save question is answered Yes
    // OK makes blue current, the tiles are drawn from it, and the file saves it.
    EXPECT_EQ(bar.skinCatalog().current(), std::optional<std::string>("blue"));
    const PixelRect& tile = bar.layout().tiles()[0];
    EXPECT_EQ(
        bar.grab().toImage().pixelColor(tile.left + tile.width / 2, tile.top + tile.height / 2),
        blue);
    EXPECT_NE(folder.read("TallyLamp.ini").find("\r\nSkin=blue\r\n"), std::string::npos);
}

TEST_F(MainWindowTest, ADeletedSkinDoesNotStayCurrent) {
    // A copy of the default skin under another name, chosen in the file.
    std::filesystem::copy(TALLY_DEFAULT_SKIN, skinsFolder() / "gone",
                          std::filesystem::copy_options::recursive);
    MainWindow& bar = started(std::string(kFourLines) + "Skin=gone\r\n");
    ASSERT_EQ(bar.skinCatalog().current(), std::optional<std::string>("gone"));
    // Deleted while the bar runs.
    std::filesystem::remove_all(skinsFolder() / "gone");

    bar.action(QStringLiteral("Settings..."))->trigger();
    SettingsDialog& dialog = bar.parts().settingsDialog();
    // The settings dialog no longer lists it.
    EXPECT_TRUE(dialog.skinsList().findItems(QStringLiteral("gone"), Qt::MatchExactly).isEmpty());
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("ok"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    // OK falls back to opus and saves that.
    EXPECT_EQ(bar.skinCatalog().current(), std::optional<std::string>("opus"));
    EXPECT_NE(folder.read("TallyLamp.ini").find("\r\nSkin=opus\r\n"), std::string::npos);
}

TEST_F(MainWindowTest, DevicesAddedToAnEmptyListAreCheckedWithoutSaving) {
    MainWindow& bar = checked("");                      // no settings file: an empty list
    bar.action(QStringLiteral("Check Now"))->trigger(); // as the timer's next expiry: it stops
    // The empty list stopped the check timer.
    ASSERT_FALSE(bar.checkTimer().isActive());
    bar.action(QStringLiteral("Edit Devices..."))->trigger();
    DeviceEditorWindow& editor = bar.parts().deviceEditor();
    auto* add = editor.findChild<QToolButton*>(QStringLiteral("Add Device"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton); // localhost at 127.0.0.1
    auto* deviceOk = editor.deviceDialog().findChild<QPushButton*>(QStringLiteral("ok"));
    ASSERT_NE(deviceOk, nullptr);
    // The device dialog's OK adds the localhost device to the list.
    QTest::mouseClick(deviceOk, Qt::LeftButton);
    ui.confirmAnswer = false; // not saved
    auto* ok = editor.findChild<QPushButton*>(QStringLiteral("ok"));
    ASSERT_NE(ok, nullptr);
    // The editor's OK asks to save; the answer is No.
    QTest::mouseClick(ok, Qt::LeftButton);

    ASSERT_EQ(bar.devices().size(), 1u);
    // The new device restarts the check timer.
    EXPECT_TRUE(bar.checkTimer().isActive());
    // The device gets checked and answers, though it was not saved.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.tileState(0) == TileState::OK; }, 10000));
    // Nothing was saved, so the settings file still does not exist.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "TallyLamp.ini"));
}

TEST_F(MainWindowTest, ABarSavedOnAScreenThatIsGoneComesBackOntoTheNearestOne) {
    placement.stored = WindowPlacement{5000, 4000, true}; // a monitor that was removed
    MainWindow& bar = started();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The bar's corner lands inside the primary screen's work area.
    EXPECT_TRUE(area.contains(bar.pos())) << bar.pos().x() << "," << bar.pos().y();
}

TEST_F(MainWindowTest, TheTipOfABarAtTheLeftEdgeStaysInsideTheWorkArea) {
    MainWindow& bar = checked();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The bar stands at the left edge of the work area.
    bar.move(area.left(), area.top() + 100);
    bar.setDiskFigures(0, DiskFigures{"Here", "127.0.0.1", 10737418240, 3221225472});
    QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(bar.layout().tiles()[0]));
    DeviceTipWindow* tip = bar.tipWindow();
    ASSERT_TRUE(tip->isVisible());
    // The tip, placed left of the pointer, is moved so all of it stays inside the work area.
    EXPECT_TRUE(area.contains(tip->geometry()))
        << tip->geometry().x() << "," << tip->geometry().y() << " " << tip->width();
    // A click on the tip closes it.
    QTest::mouseClick(tip, Qt::LeftButton, {}, QPoint(10, 10));
}

} // namespace
} // namespace tally::test
