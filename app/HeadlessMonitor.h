#pragma once

#include "alerts/WindowlessNotifications.h"
#include "app/EngineHost.h"
#include "app/HeadlessBoard.h"
#include "app/LoggedMessageBoxes.h"
#include "app/MonitorEngine.h"
#include "core/AlertState.h"
#include "core/CheckTimer.h"
#include "core/DeviceList.h"
#include "core/EventLog.h"
#include "core/FileLocations.h"
#include "core/ProgramExit.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "core/SettingsReadListener.h"
#include "core/SkinList.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QTimer>

namespace tally {

struct PlatformServices;

// The monitor as a service: the same engine, alerts and metrics as the bar,
// with the tiles, timer and message boxes filled by small stand-ins. It reads
// the settings file and never writes it; reload() reads it again.
class HeadlessMonitor : public CheckTimer,
                        public ProgramExit,
                        public SettingsReadListener,
                        public SkinList,
                        public EngineHost {
public:
    struct Services {
        FileLocations folders;
        std::optional<std::string> settingsFile; // else the usual one
        PlatformServices& platform;
        std::function<void(int exitCode)> ended;
    };

    static constexpr int kRefusedAtStartExitCode = 1;
    // Metrics were asked for and cannot be served (EX_CONFIG): a scraper
    // would otherwise take the silence for a dead monitor.
    static constexpr int kMetricsRefusedExitCode = 78;

    explicit HeadlessMonitor(Services services);
    ~HeadlessMonitor() override;

    // Reads the settings file and starts checking.
    void run();
    // Reads the settings file again and goes on with its list and options. A
    // file that does not read completely is refused with a log line, and the
    // list in use keeps being checked.
    void reload();
    // Ends the service with exit code 0; the settings file is left alone.
    void finish();

    EventLog& eventLog() { return log_; }
    const DeviceList& devices() const { return devices_; }
    const Settings& settings() const { return settings_; }
    const HeadlessBoard& board() const { return board_; }
    MonitorEngine& engine() { return engine_; }
    std::string settingsPath() const { return settingsFile_.filePath(); }

    // CheckTimer
    void stop() override { checkTimer_.stop(); }
    void start() override;
    void setIntervalMs(int milliseconds) override { checkTimer_.setInterval(milliseconds); }
    // ProgramExit
    void endProgram(int exitCode) override;
    // SettingsReadListener
    void settingsRead() override;
    // SkinList: the file's skin lines are kept, though nothing is shown.
    void selectByName(const std::string& name) override { skins_.push_back(name); }
    std::vector<std::string> selectedNames() const override { return skins_; }
    // EngineHost: no bar, so no skins to install and no window holding cycles.
    void installWaitingSkins() override {}
    bool isBlockingWindowVisible() const override { return false; }
    void waitWhileChecking() override;
    bool ending() const override { return ending_; }

private:
    std::optional<std::string> reloadRefusal(const std::string& path) const;
    void startCycle();

    Services services_;
    Settings settings_;
    DeviceList devices_;
    EventLog log_;
    AlertState alertState_;
    HeadlessBoard board_;
    LoggedMessageBoxes messages_;
    WindowlessNotifications notifications_;
    std::vector<std::string> skins_;
    SettingsFile settingsFile_;
    QTimer checkTimer_;
    MonitorEngine engine_;
    bool ending_ = false;
    bool starting_ = false;
};

} // namespace tally
