#pragma once

#include "alerts/WindowlessNotifications.h"
#include "app/EngineHost.h"
#include "app/MonitorEngine.h"
#include "app/SettingsReload.h"
#include "core/AlertState.h"
#include "core/CheckTimer.h"
#include "core/DeviceList.h"
#include "core/EventLog.h"
#include "core/FileLocations.h"
#include "core/ProgramExit.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "core/SettingsReadListener.h"

#include <functional>
#include <optional>
#include <string>

#include <QObject>
#include <QTimer>

namespace tally {

class Clock;
class CycleListener;
class FileStore;
class MessageBoxes;
class NotificationSender;
class SkinList;
class SoundPlayer;
class TileBoard;
struct PlatformServices;

// One run of the monitor, whichever face shows it: the settings, the device
// list, the event log, the alert state, the settings file, the check timer,
// the engine (cycles, alerts, gateway, report, reboots, metrics) and the
// reload. The bar and the headless service each make one and hand it only
// what differs between them; the session tells them what happened through
// its signals and never calls into a window.
class MonitorSession : public QObject,
                       public CheckTimer,
                       public ProgramExit,
                       public SettingsReadListener,
                       public EngineHost {
    Q_OBJECT

public:
    struct Services {
        FileLocations folders;
        PlatformServices& platform;
        // The platform's own unless a face is given others (tests do).
        FileStore& files;
        const Clock& clock;
        std::optional<std::string> settingsFile; // else the usual one
    };

    // What a face shows the session through.
    struct Face {
        TileBoard& board;
        MessageBoxes& messages;
        SoundPlayer& sound;
        SkinList& skins;
        // What the engine sends gateway requests through: the session's
        // queue itself, or a window that shows it.
        std::function<NotificationSender&(WindowlessNotifications& queue)> notifications;
        // An open window postpones batches (the bar's dialogs); none headless.
        std::function<bool()> holdsCycle;
        // Skin archives dropped into the skins folder are unpacked (the bar).
        std::function<void()> installWaitingSkins;
        // Before a reloaded file is applied: whatever the file alone decides
        // is forgotten (the service's skin lines).
        std::function<void()> reloadReset;
    };

    static constexpr int kDefaultCheckMs = 30000;

    MonitorSession(Services services, Face face);
    ~MonitorSession() override;
    MonitorSession(const MonitorSession&) = delete;
    MonitorSession& operator=(const MonitorSession&) = delete;

    Settings& settings() { return settings_; }
    DeviceList& devices() { return devices_; }
    EventLog& eventLog() { return log_; }
    AlertState& alertState() { return alertState_; }
    SettingsFile& settingsFile() { return settingsFile_; }
    MonitorEngine& engine() { return *engine_; }
    WindowlessNotifications& notificationQueue() { return notifications_; }
    const QTimer& checkTimer() const { return checkTimer_; }

    // A check cycle's next batch, unless the session is ending.
    bool startCycle();
    // SIGHUP: the settings file is read again between batches (see
    // SettingsReload); returns at once.
    void requestReload();

    // The user acknowledges the failed device named: it raises no alert
    // until it answers again. False when no device of that name is failing.
    bool acknowledge(const std::string& name);
    // A one-off maintenance window for the device named, ending at end, in
    // place of any earlier one-off of it; saved to the settings file at once.
    bool setMaintenanceUntil(const std::string& name, const LocalTime& end);

    // Every finished check and cycle is told to these (history, tests).
    void addCycleListener(CycleListener& listener);
    void removeCycleListener(CycleListener& listener);

    // CheckTimer
    void stop() override { checkTimer_.stop(); }
    void start() override;
    void setIntervalMs(int milliseconds) override { checkTimer_.setInterval(milliseconds); }
    // ProgramExit: no more checks, pings given up; ended() tells the face.
    void endProgram(int exitCode) override;
    // SettingsReadListener
    void settingsRead() override { Q_EMIT settingsWereRead(); }
    // EngineHost
    void installWaitingSkins() override;
    bool isBlockingWindowVisible() const override;
    // Keeps events flowing until no cycle is in progress; never inside a
    // batch's own start (reloads do not wait, they are held).
    void waitWhileChecking() override;
    bool ending() const override { return ending_; }

Q_SIGNALS:
    // The settings file has been read into the session.
    void settingsWereRead();
    // A reloaded file has been applied.
    void reloaded();
    // A failed device was acknowledged, at when ("YYYY-MM-DD HH:MM").
    void deviceAcknowledged(const std::string& name, const std::string& when);
    // The session has ended; the face ends its program with this code.
    void ended(int exitCode);

private:
    Services services_;
    Face face_;
    Settings settings_;
    DeviceList devices_;
    EventLog log_;
    AlertState alertState_;
    SettingsFile settingsFile_;
    WindowlessNotifications notifications_;
    QTimer checkTimer_;
    std::unique_ptr<MonitorEngine> engine_;
    std::unique_ptr<SettingsReload> reload_;
    bool ending_ = false;
};

} // namespace tally
