#pragma once

#include "app/MonitorSession.h"
#include "core/FileLocations.h"
#include "core/ProgramExit.h"
#include "ui/BackgroundJob.h"
#include "ui/ToolbarWindow.h"
#include "ui/models/ProgramCommands.h"
#include "ui/models/ProgramWindow.h"
#include "ui/models/QuietTip.h"
#include "ui/models/SkinCatalog.h"
#include "ui/models/SkinInstaller.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QMenu>
#include <QStyle>
#include <QTimer>

namespace tally {

class Clock;
class DeviceTipWindow;
class EventLogWindow;
class HistoryExport;
class FileStore;
class Journal;
class MessageBoxes;
class NotificationWindow;
class PlacementStore;
class ProgramParts;
struct PlatformServices;
class SkinStore;
class SoundPlayer;

// What the main window runs on; main() hands in the platform's services.
struct MainWindowServices {
    FileLocations folders; // settings file, skins, help page, restart helper
    const Clock& clock;
    FileStore& files;
    SkinStore& skins;
    PlacementStore& placement;
    SoundPlayer& sound;
    MessageBoxes& messages;
    // The rest of the platform: network, processes, disks, printer, browser.
    PlatformServices& platform;
    Journal* journal = nullptr; // notes tile changes and log lines when set
    std::optional<std::string> settingsFile = std::nullopt; // else the usual one
};

// The toolbar as the program's main window: the bar's face of the monitor
// session (which owns the settings, the devices, the log, the check timer and
// the engine). It makes the event log and the tip itself and ProgramParts for
// the dialogs, reboots and release check, and is the parent of every window.
// Its commands live in ProgramCommands; this class wires them to the menu and
// the timers.
class MainWindow : public ToolbarWindow, public ProgramExit, private ProgramWindow {
    Q_OBJECT

public:
    static constexpr int kStartupDelayMs = 1000;
    static constexpr int kDefaultCheckMs = MonitorSession::kDefaultCheckMs;

    explicit MainWindow(MainWindowServices services);
    ~MainWindow() override;

    // The check cycle. "Check Now", the start-up sequence, the check timer
    // and a saved edit all come here; it installs waiting skin
    // archives first and starts nothing while a cycle is out or a window that
    // holds cycles off is open.
    void startCheckCycle() override;
    // Starts unpacking the skin archives dropped into the skins folder, away
    // from this thread; new skins join the skins list when it is done.
    void installWaitingSkins();

    // One of the windows during which no check cycle starts is visible: device
    // list editor, device dialog, reboot dialog, event log, about, settings.
    bool cycleBlockingWindowVisible() const;

    // The session's: processes user-interface events until no cycle is in
    // progress (see MonitorSession::waitWhileChecking).
    void waitWhileChecking() override { session_.waitWhileChecking(); }
    bool isChecking() const override { return ToolbarWindow::isChecking(); }

    // The session ends (logout or SIGTERM): saved like "Exit", without asking.
    void endSession() { commands_.endSession(); }
    // SIGHUP: the settings file is read again between batches; a file that
    // does not read cleanly is refused and the bar carries on.
    void reloadSettings();

    // ProgramExit: the session ends, and with it the program.
    void endProgram(int exitCode) override;
    // TileBoard: tile changes also go to the journal.
    void setTileState(int device, TileState state) override;

    MonitorSession& session() { return session_; }
    Settings& settings() { return session_.settings(); }
    DeviceList& devices() { return session_.devices(); }
    EventLog& eventLog() { return session_.eventLog(); }
    AlertState& alertState() { return session_.alertState(); }
    SkinCatalog& skinCatalog() { return skins_; }
    SettingsFile& settingsFile() { return session_.settingsFile(); }
    ProgramCommands& commands() { return commands_; }
    ProgramParts& parts() { return *parts_; }
    const QTimer& startupTimer() const { return startupTimer_; }
    const QTimer& checkTimer() const { return session_.checkTimer(); }
    QMenu& menu() { return menu_; }
    // The menu entry with this caption, searched through the submenu too.
    QAction* action(const QString& caption) const;
    // The windows after this one, in start-up order; makes those that are
    // otherwise made on first use.
    const std::vector<QWidget*>& programWindows() const;
    EventLogWindow* eventLogWindow() const { return logWindow_; }
    DeviceTipWindow* tipWindow() const { return tip_; }
    bool ending() const { return ending_; }

Q_SIGNALS:
    // The program is to end with this exit code.
    void programEnded(int exitCode);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // ProgramWindow
    void stopStartupTimer() override { startupTimer_.stop(); }
    void startStartupTimer() override { startupTimer_.start(); }
    void buildBar() override;
    void stopColourKeying() override { setColourKeying(false); }
    void startCheckTimer() override { session_.start(); }
    void settingsRead();
    void sessionEnded(int exitCode);

    void createWindows();
    void buildMenu();
    QAction* addCommand(QMenu& menu, const QString& caption, QStyle::StandardPixmap icon,
                        const std::function<void()>& command);
    void connectJournal();
    void chooseOrientation(Orientation orientation);
    // Runs the skin installer's unpacking on skinJob_'s thread.
    void unpackSkins(SkinInstaller::Work work, SkinInstaller::Done done);
    void showTip(int device, QRect tileInBar, QPoint barTopLeft, QPoint pointer);
    // The tip's menu: acknowledge the device, or set its maintenance window.
    void runTipCommand(const std::string& device, const QuietTip::Command& command);
    // The time by the engine's clock, which its quiet devices and windows go by.
    LocalTime engineNow() const;
    void storePlacement();

    MainWindowServices services_;
    SkinCatalog skins_;
    NotificationWindow* notification_ = nullptr; // made by the session, before it is used
    MonitorSession session_;
    SkinInstaller installer_;
    BackgroundJob skinJob_; // unpacks archives; goes before the installer, waiting for its job
    ProgramCommands commands_;
    QTimer startupTimer_;
    QMenu menu_;
    QAction* lockAction_ = nullptr;
    QAction* horizontalAction_ = nullptr;
    QAction* verticalAction_ = nullptr;
    QWidget* rebootDialog_ = nullptr;
    QWidget* versionHistory_ = nullptr;
    EventLogWindow* logWindow_ = nullptr;
    QWidget* about_ = nullptr;
    DeviceTipWindow* tip_ = nullptr;
    QWidget* newRelease_ = nullptr;
    mutable std::vector<QWidget*> windows_;
    std::unique_ptr<HistoryExport> historyExport_;
    std::unique_ptr<ProgramParts> parts_; // last: goes first, while the rest still stands
    bool firstShown_ = false;
    bool ending_ = false;
};

} // namespace tally
