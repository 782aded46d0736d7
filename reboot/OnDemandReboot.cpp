/*
 * Builds the "Reboot Devices" list from the device list and restarts the chosen devices one after
 * another through the restart helper, logging each result. open logs the opening, waits and then
 * refills. reboot drops rows past the list's end, asks for confirmation, then sorts and
 * deduplicates the rows and runs each one against a copy of the entries. The quiet period starts
 * again only when at least one device was not refused.
 */
#include "reboot/OnDemandReboot.h"

#include "core/DeviceList.h"
#include "core/EventLog.h"
#include "core/MessageBoxes.h"
#include "reboot/OwnMachineCheck.h"
#include "reboot/QuietPeriod.h"
#include "reboot/RemoteRestartCommand.h"
#include "support/CommandRunner.h"

#include <algorithm>

namespace tally {

namespace {

// Output this short means the helper had nothing to complain about.
constexpr std::size_t kShortOutput = 5;

} // namespace

void OnDemandReboot::open(const std::function<void()>& waitWhileChecking) {
    links_.log.addToLog(kOpenedLogLine);
    if (waitWhileChecking)
        waitWhileChecking();
    refill();
}

void OnDemandReboot::refill() {
    entries_.clear();
    for (const DeviceLine& device : devices_.entries()) {
        if (!device.isGap() && device.rebootable())
            entries_.push_back(entryText(device.name(), device.host()));
    }
}

bool OnDemandReboot::reboot(std::vector<std::size_t> selectedRows) {
    // Stale rows are removed before the empty test, so a selection made only of rows past the end
    // returns false without asking the user.
    std::erase_if(selectedRows, [this](std::size_t row) { return row >= entries_.size(); });
    if (selectedRows.empty())
        return false;
    if (!links_.messages.confirm(kConfirmText))
        return false;

    // Sorting and then removing duplicates runs the rows in list order, and a row selected twice
    // restarts once: {3, 1, 3} becomes {1, 3}.
    std::sort(selectedRows.begin(), selectedRows.end());
    selectedRows.erase(std::unique(selectedRows.begin(), selectedRows.end()), selectedRows.end());
    // Copied: the entries may be refilled while window events run.
    const std::vector<std::string> entries = entries_;
    bool commanded = false;
    for (const std::size_t row : selectedRows)
        commanded = rebootOne(entries[row]) || commanded;
    if (commanded)
        links_.quietPeriod.restartQuietPeriod();
    return true;
}

bool OnDemandReboot::rebootOne(const std::string& entry) {
    const std::string name = nameFromEntry(entry);
    if (const auto refusal = links_.ownMachine.refusal(name)) {
        links_.log.addToLog("REQUESTED REBOOT: " + name + "   RESULT:Refused, " + *refusal,
                            EventPriority::kFailure);
        return false;
    }
    // The helper is started with an argument list and no shell, and its standard output is its
    // only result.
    std::string output =
        links_.runner.runProgram(RemoteRestartCommand::arguments(programFolder_, name));
    // The helper prints nothing on success, which the line shows as "OK".
    const bool succeeded = output.size() < kShortOutput;
    if (succeeded)
        output = "OK";
    links_.log.addToLog("REQUESTED REBOOT: " + name + "   RESULT:" + output,
                        succeeded ? EventPriority::kInformation : EventPriority::kFailure);
    // Window events run after each device, which is why reboot works on a copy of the entries.
    if (links_.processEventsOnce)
        links_.processEventsOnce();
    return true;
}

std::string OnDemandReboot::entryText(const std::string& name, const std::string& host) {
    return name + kEntrySeparator + host + ")";
}

std::string OnDemandReboot::nameFromEntry(const std::string& entry) {
    // When the separator is missing, find gives npos and the whole entry is taken as the name.
    return entry.substr(0, entry.find(kEntrySeparator));
}

} // namespace tally
