#pragma once

#include "core/AlertState.h"
#include "core/TileBoard.h"
#include "monitor/CycleHost.h"

#include <functional>
#include <string>
#include <vector>

namespace tally::test {

// The main window as the check cycle sees it. Its alert pass records what
// the cycle left (failedNow, lowDiskNow), hides the highlighter and clears
// failedNow, as the real one does.
class RecordingCycleHost : public CycleHost {
public:
    RecordingCycleHost(TileBoard& board, AlertState& alerts) : board_(board), alerts_(alerts) {}

    bool dialogVisible = false;
    int skinInstalls = 0;
    int eventPasses = 0;
    int cycleStarts = 0;
    std::vector<std::string> failedPerCycle;
    std::vector<DeviceMarks> failedDevicesPerCycle;
    std::vector<std::string> lowDiskPerCycle;
    std::vector<std::string> notAllowedMessages;
    std::vector<std::string> notAttemptedMessages;
    std::vector<std::string> deviceFailures; // "name (reason)"
    std::function<void()> duringEvents;      // runs inside processPendingEventsOnce
    std::function<void()> duringInstall;     // runs inside installWaitingSkins (its message box)

    void installWaitingSkins() override {
        ++skinInstalls;
        if (duringInstall)
            duringInstall();
    }
    bool isBlockingDialogVisible() const override { return dialogVisible; }
    void processPendingEventsOnce() override {
        ++eventPasses;
        if (duringEvents)
            duringEvents();
    }
    void cycleStarted() override { ++cycleStarts; }
    void deviceFailed(const std::string& name, const std::string& reason) override {
        deviceFailures.push_back(name + " (" + reason + ")");
    }
    void checksComplete() override {
        failedPerCycle.push_back(alerts_.failedNow);
        failedDevicesPerCycle.push_back(alerts_.failedDevices);
        lowDiskPerCycle.push_back(alerts_.lowDiskNow);
        board_.hideHighlighter();
        alerts_.failedNow.clear();
        alerts_.failedDevices.clear();
        alerts_.cycleHandled = true;
    }
    void pingingNotAllowed(const std::string& message) override {
        notAllowedMessages.push_back(message);
    }
    void pingsNotAttempted(const std::string& message) override {
        notAttemptedMessages.push_back(message);
    }
    int cycles() const { return static_cast<int>(failedPerCycle.size()); }

private:
    TileBoard& board_;
    AlertState& alerts_;
};

} // namespace tally::test
