#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tally {

class CommandRunner;
class DeviceList;
class EventLog;
class MessageBoxes;
class OwnMachineCheck;
class QuietPeriod;

// The "Reboot Devices" dialog's model: the rebootable devices as list
// entries, and the restart of the selected ones through the remote-restart
// helper, one after the other.
class OnDemandReboot {
public:
    static constexpr const char* kOpenedLogLine = "REBOOT DEVICES: Window Active";
    static constexpr const char* kConfirmText =
        "Are you sure you wish to reboot these machines now?";
    static constexpr const char* kEntrySeparator = "  (";

    struct Links {
        CommandRunner& runner;
        EventLog& log;
        MessageBoxes& messages;
        QuietPeriod& quietPeriod;
        std::function<void()> processEventsOnce;
        const OwnMachineCheck& ownMachine; // this machine is never restarted
    };

    // programFolder ends with "/"; the helper is looked for there.
    OnDemandReboot(const DeviceList& devices, std::string programFolder, Links links)
        : devices_(devices), programFolder_(std::move(programFolder)), links_(std::move(links)) {}

    // The menu command: logs the window's opening, waits until no check cycle
    // is in progress, then rebuilds the entries.
    void open(const std::function<void()>& waitWhileChecking);

    // Rebuilds the entries from the device list as it is now.
    void refill();
    const std::vector<std::string>& entries() const { return entries_; }

    // Restarts the devices of the selected rows (any order; run in list
    // order) after the user confirmed; a device that is this machine is
    // refused and logged. True when it ran and the dialog is to hide; false
    // when nothing was selected or the user said no. The quiet period
    // begins when at least one restart was commanded.
    bool reboot(std::vector<std::size_t> selectedRows);

    // name + "  (" + host + ")".
    static std::string entryText(const std::string& name, const std::string& host);
    // The text before the first "  (".
    static std::string nameFromEntry(const std::string& entry);

private:
    // False when the device was refused.
    bool rebootOne(const std::string& entry);

    const DeviceList& devices_;
    std::string programFolder_;
    Links links_;
    std::vector<std::string> entries_;
};

} // namespace tally
