#pragma once

#include "alerts/AlertDispatcher.h"
#include "alerts/GatewayAddress.h"
#include "alerts/GatewayNotifier.h"
#include "alerts/StatusReport.h"
#include "alerts/VendorWebSite.h"
#include "core/AlertState.h"
#include "core/FileLocations.h"
#include "core/ReleaseCheck.h"
#include "core/StatusNotifier.h"
#include "metrics/CycleTiming.h"
#include "monitor/CheckCycle.h"
#include "monitor/CycleHost.h"
#include "monitor/DiskCheck.h"
#include "reboot/OnDemandReboot.h"
#include "reboot/QuietPeriodTimer.h"
#include "reboot/RebootSchedule.h"
#include "support/ShellCommandRunner.h"
#include "support/UiWait.h"
#include "support/WebPageFetcher.h"
#include "ui/models/DialogHost.h"
#include "ui/models/VendorPages.h"

#include <memory>
#include <string>

#include <QTimer>

namespace tally {

class AboutWindow;
class DeviceEditorWindow;
class MainWindow;
class MessageBoxes;
class MetricsServer;
class NewReleaseWindow;
class NotificationWindow;
class RebootDialog;
class SettingsDialog;
class SoundPlayer;
class VersionHistoryWindow;
struct PlatformServices;

// The monitoring engine, the alert pass, the reboots, the gateway, the
// release check and the dialogs, wired to the main window that owns the
// settings, the device list, the log and the tiles. The main window's menu
// and timers call in here; the parts call back through the interfaces this
// class implements.
class ProgramParts : public CycleHost,
                     public DialogHost,
                     public QuietPeriodTimer,
                     public StatusNotifier {
public:
    struct Services {
        FileLocations folders;
        PlatformServices& platform;
        SoundPlayer& sound;
        MessageBoxes& messages;
    };

    ProgramParts(MainWindow& main, Services services);
    ~ProgramParts() override;
    ProgramParts(const ProgramParts&) = delete;
    ProgramParts& operator=(const ProgramParts&) = delete;

    // Menu commands.
    bool startCycle() { return cycle_.startBatch(); }
    void setAlarmsSuspended(bool suspended) { dispatcher_.setAlarmsSuspended(suspended); }
    void printStatus() { report_.printStatus(); }
    void openDeviceEditor();
    void openRebootDialog();
    void openSettings();
    void openHelp();
    void openOnlineHelp();
    void openAbout();
    void openVersionHistory();
    // The first show of the main window: the release check follows shortly.
    void started();
    // The settings file has been read.
    void settingsRead();
    // The program ends: no more checks, pings given up.
    void shutDown() { cycle_.shutDown(); }

    DeviceEditorWindow& deviceEditor() const { return *editor_; }
    SettingsDialog& settingsDialog() const { return *settingsDialog_; }
    RebootDialog& rebootDialog() const { return *rebootDialog_; }
    VersionHistoryWindow& versionHistory() const { return *history_; }
    AboutWindow& about() const { return *about_; }
    NotificationWindow& notificationWindow() const { return *notificationWindow_; }
    NewReleaseWindow& newReleaseWindow() const { return *newRelease_; }
    const QTimer& quietTimer() const { return quietTimer_; }
    CheckCycle& cycle() { return cycle_; }
    AlertDispatcher& dispatcher() { return dispatcher_; }
    RebootSchedule& schedule() { return schedule_; }
    GatewayNotifier& notifier() { return notifier_; }
    // The metrics endpoint; null unless switched on and listening.
    const MetricsServer* metricsServer() const { return metrics_.get(); }
    // What the metrics endpoint answers now.
    std::string metricsText() const;

    // CycleHost
    void installWaitingSkins() override;
    bool isBlockingDialogVisible() const override;
    void processPendingEventsOnce() override;
    void cycleStarted() override { cycleTiming_.started(); }
    void checksComplete() override;
    void pingingNotAllowed(const std::string& message) override;
    void pingsNotAttempted(const std::string& message) override;
    // DialogHost
    void waitWhileChecking() override;
    void rebuildBar() override;
    void startCheckCycle() override;
    // QuietPeriodTimer
    void start(int milliseconds) override { quietTimer_.start(milliseconds); }
    void stop() override { quietTimer_.stop(); }
    bool isActive() const override { return quietTimer_.isActive(); }
    // StatusNotifier: the gateway's messages, which read the failed devices
    // of the last finished cycle even after the alert pass has moved on (the
    // after-reboot messages come minutes later).
    void sendStatusEmail() override;
    void sendStatusSms() override;

private:
    std::string lastFreeSpace(std::size_t device) const;
    std::vector<std::string> skinNames() const;
    std::string skinFolder(const std::string& name) const;
    void refreshNotifierView();
    void connectTestButtons();
    void serveMetrics();

    MainWindow& main_;
    Services services_;
    GatewayAddress gateway_;
    VendorWebSite site_;
    UiWait wait_;
    QTimer quietTimer_;
    DiskCheck diskCheck_;
    CheckCycle cycle_;
    std::unique_ptr<NotificationWindow> notificationWindow_;
    AlertState notifierView_; // the alert state as the gateway messages report it
    GatewayNotifier notifier_;
    StatusReport report_;
    RebootSchedule schedule_;
    AlertDispatcher dispatcher_;
    ShellCommandRunner runner_;
    OnDemandReboot rebootModel_;
    VendorPages vendorPages_;
    WebPageFetcher fetcher_;
    std::unique_ptr<DeviceEditorWindow> editor_;
    std::unique_ptr<SettingsDialog> settingsDialog_;
    std::unique_ptr<RebootDialog> rebootDialog_;
    std::unique_ptr<VersionHistoryWindow> history_;
    std::unique_ptr<AboutWindow> about_;
    std::unique_ptr<NewReleaseWindow> newRelease_;
    std::unique_ptr<ReleaseCheck> releaseCheck_;
    CycleTiming cycleTiming_;
    std::unique_ptr<MetricsServer> metrics_;
};

} // namespace tally
