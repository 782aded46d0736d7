#pragma once

#include "app/HeadlessBoard.h"
#include "app/LoggedMessageBoxes.h"
#include "app/MonitorSession.h"
#include "core/FileLocations.h"
#include "core/SkinList.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tally {

struct PlatformServices;

// The service face of the monitor session: tiles and message boxes are small
// stand-ins without a window; gateway requests go through the session's queue. It reads the
// settings file and never writes it; reload() reads it again.
class HeadlessMonitor : public SkinList {
public:
    struct Services {
        FileLocations folders;
        std::optional<std::string> settingsFile; // else the usual one
        PlatformServices& platform;
        std::function<void(int exitCode)> ended;
        // "FILE: reason" when the settings file is refused at start.
        std::function<void(const std::string& reason)> refused;
    };

    // What a service manager reads as "configuration error" (EX_CONFIG).
    static constexpr int kRefusedAtStartExitCode = 78;
    // Metrics were asked for and cannot be served: a scraper would otherwise
    // take the silence for a dead monitor.
    static constexpr int kMetricsRefusedExitCode = 78;

    explicit HeadlessMonitor(Services services);
    ~HeadlessMonitor() override;

    // Reads the settings file and starts checking. A file that is missing
    // (when named), unreadable or refused ends the program with
    // kRefusedAtStartExitCode.
    void run();
    // Asks for the settings file to be read again between batches; returns
    // at once.
    void reload() { session_.requestReload(); }
    // Ends the service with exit code 0; the settings file is left alone.
    void finish();

    MonitorSession& session() { return session_; }
    EventLog& eventLog() { return session_.eventLog(); }
    const HeadlessBoard& board() const { return board_; }

    // SkinList: the file's skin lines are kept, though nothing is shown.
    void selectByName(const std::string& name) override { skins_.push_back(name); }
    std::vector<std::string> selectedNames() const override { return skins_; }

private:
    Services services_;
    HeadlessBoard board_;
    std::vector<std::string> skins_;
    MonitorSession session_;
    LoggedMessageBoxes messages_; // over the session's log; only used once it runs
};

} // namespace tally
