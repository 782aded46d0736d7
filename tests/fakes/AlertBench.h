#pragma once

#include "alerts/AlertDispatcher.h"
#include "core/AlertState.h"
#include "core/DeviceList.h"
#include "core/EventLog.h"
#include "core/Settings.h"
#include "fakes/AlertRecorder.h"
#include "fakes/EventLogMessages.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeMachineAddresses.h"
#include "fakes/MarksOf.h"
#include "reboot/OwnMachineCheck.h"
#include "reboot/RebootSchedule.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace tally::test {

// The alert pass wired to recording parts and a real reboot schedule. Log
// lines are recorded as "log " + message (without the time of day).
struct AlertBench {
    FakeClock clock;
    EventLog log{clock};
    AlertRecorder recorder;
    Settings settings;
    AlertState state;
    DeviceList devices;
    FakeMachineAddresses machine; // every name unknown unless a test names it
    OwnMachineCheck ownMachine{machine, {}};
    RebootSchedule reboots{{devices, settings, clock, recorder.programs, log, recorder.quietTimer,
                            recorder.printer, recorder.notifier,
                            [this] { recorder.calls.push_back("events"); }, ownMachine}};
    AlertDispatcher dispatcher{state,
                               settings,
                               {recorder.tiles, recorder.ui, log, recorder.sound, recorder.programs,
                                recorder.printer, recorder.notifier, recorder.ui, reboots, clock}};

    // Each logged message's priority, as the line was added.
    std::map<std::string, int> logPriorities;

    AlertBench() {
        log.setLineAddedHandler([this](const std::string& line, int priority) {
            recorder.calls.push_back("log " + messageOf(line));
            logPriorities[messageOf(line)] = priority;
        });
        reboots.setProgramFolder("/opt/tally/");
    }

    // Ends one check cycle with these lists and returns the alert actions it
    // emitted, leaving out the highlighter and check-timer bookkeeping.
    std::vector<std::string> endCycle(const std::string& failedNow, const std::string& lowDiskNow) {
        recorder.calls.clear();
        state.cycleHandled = false;
        state.failedNow = failedNow;
        state.lowDiskNow = lowDiskNow;
        state.failedDevices = marksOf(failedNow);
        state.lowDiskDevices = marksOf(lowDiskNow);
        dispatcher.handleChecksComplete();
        std::vector<std::string> actions;
        std::copy_if(recorder.calls.begin(), recorder.calls.end(), std::back_inserter(actions),
                     [](const std::string& call) {
                         return call != "hide highlighter" && call != "timer stop" &&
                                call != "timer start";
                     });
        return actions;
    }

    DeviceMarks marksOf(const std::string& list) const { return test::marksOf(devices, list); }
};

} // namespace tally::test
