#pragma once

#include "reboot/QuietPeriod.h"

#include <functional>
#include <string>

namespace tally {

class Clock;
class DeviceList;
class EventLog;
class OwnMachineCheck;
class ProgramStarter;
class QuietPeriodTimer;
class StatusNotifier;
class StatusPrinter;
struct Settings;

// Weekly scheduled restarts of devices and the quiet period that follows
// every restart command. While the quiet period runs the alert pass stays
// silent; when it ends, the after-reboot actions run.
class RebootSchedule : public QuietPeriod {
public:
    static constexpr int kQuietPeriodMs = 290'000;
    static constexpr const char* kLogPrefix = "SCHEDULED REBOOT: ";

    struct Links {
        const DeviceList& devices;
        const Settings& settings;
        const Clock& clock;
        ProgramStarter& programs;
        EventLog& log;
        QuietPeriodTimer& quietTimer;
        StatusPrinter& printer;
        StatusNotifier& notifier;
        std::function<void()> processEvents;
        const OwnMachineCheck& ownMachine; // this machine is never restarted
    };

    explicit RebootSchedule(Links links) : links_(std::move(links)) {}

    // Folder of the running program, ending with "/": the restart helper lives there.
    void setProgramFolder(std::string folder) { programFolder_ = std::move(folder); }

    // Restarts every device due at this minute; the clock is read once. A
    // device that is this machine is refused, with a log line saying why.
    void runRebootSchedule();

    // A full quiet period begins now (also after an on-demand restart).
    void restartQuietPeriod() override;
    bool isQuietPeriodRunning() const;

    // Expiry of the quiet period: report, user's program, e-mail, as enabled.
    void endQuietPeriod();

private:
    Links links_;
    std::string programFolder_;
};

} // namespace tally
