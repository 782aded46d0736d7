#pragma once

#include "app/MonitorEngine.h"
#include "core/FileLocations.h"
#include "core/ReleaseCheck.h"
#include "reboot/OnDemandReboot.h"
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
class MonitorSession;
class NewReleaseWindow;
class RebootDialog;
class SettingsDialog;
class VersionHistoryWindow;
struct PlatformServices;

// The bar's own parts around the monitor session: the on-demand reboots, the
// release check and the dialogs. They read the session's settings, devices
// and log; the main window's menu calls in here.
class ProgramParts : public DialogHost {
public:
    struct Services {
        FileLocations folders;
        PlatformServices& platform;
        MessageBoxes& messages;
    };

    ProgramParts(MainWindow& main, MonitorSession& session, Services services);
    ~ProgramParts() override;
    ProgramParts(const ProgramParts&) = delete;
    ProgramParts& operator=(const ProgramParts&) = delete;

    // Menu commands.
    bool startCycle() { return engine_.startCycle(); }
    void setAlarmsSuspended(bool suspended) { engine_.dispatcher().setAlarmsSuspended(suspended); }
    void printStatus() { engine_.report().printStatus(); }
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

    // Made when first asked for: most runs never open it, and its grid is
    // the largest of the dialogs.
    DeviceEditorWindow& deviceEditor();
    // Whether the device editor or its device dialog is on screen.
    bool deviceEditorVisible() const;
    // Made when first asked for, as the device editor is.
    SettingsDialog& settingsDialog();
    bool settingsDialogVisible() const;
    RebootDialog& rebootDialog() const { return *rebootDialog_; }
    VersionHistoryWindow& versionHistory() const { return *history_; }
    AboutWindow& about() const { return *about_; }
    NewReleaseWindow& newReleaseWindow() const { return *newRelease_; }
    MonitorEngine& engine() { return engine_; }
    const QTimer& quietTimer() const { return engine_.quietTimer(); }
    CheckCycle& cycle() { return engine_.cycle(); }
    AlertDispatcher& dispatcher() { return engine_.dispatcher(); }
    RebootSchedule& schedule() { return engine_.schedule(); }
    GatewayNotifier& notifier() { return engine_.notifier(); }
    // The metrics endpoint; null unless switched on and listening.
    const MetricsServer* metricsServer() const { return engine_.metricsServer(); }
    // What the metrics endpoint answers now.
    std::string metricsText() const { return engine_.metricsText(); }
    void sendStatusEmail() { engine_.sendStatusEmail(); }

    // DialogHost
    void waitWhileChecking() override;
    // DialogHost
    void rebuildBar() override;
    void startCheckCycle() override;

private:
    std::vector<std::string> skinNames() const;
    std::string skinFolder(const std::string& name) const;
    void connectTestButtons();

    MainWindow& main_;
    MonitorSession& session_;
    Services services_;
    UiWait wait_;
    MonitorEngine& engine_;
    ShellCommandRunner runner_;
    OnDemandReboot rebootModel_;
    VendorPages vendorPages_;
    WebPageFetcher fetcher_;
    std::unique_ptr<DeviceEditorWindow> editor_;
    std::unique_ptr<SettingsDialog> settingsDialog_;
    bool settingsReadOnce_ = false;
    std::unique_ptr<RebootDialog> rebootDialog_;
    std::unique_ptr<VersionHistoryWindow> history_;
    std::unique_ptr<AboutWindow> about_;
    std::unique_ptr<NewReleaseWindow> newRelease_;
    std::unique_ptr<ReleaseCheck> releaseCheck_;
};

} // namespace tally
