#pragma once

#include "core/DeviceMarks.h"

#include <map>
#include <set>
#include <string>

namespace tally {

// What one check cycle leaves for the alert pass, and what the alert pass
// remembers from the cycle before. Name lists are device names joined by ", ".
struct AlertState {
    std::string failedNow;      // devices that did not answer, in order of arrival
    std::string failedBefore;   // failedNow of the previous handled cycle
    std::string lowDiskNow;     // devices low on disk, in device-list order
    std::string lowDiskBefore;  // lowDiskNow of the previous handled cycle
    DeviceMarks failedDevices;  // the entries behind failedNow
    DeviceMarks lowDiskDevices; // the entries behind lowDiskNow
    int failStreak = 0;         // consecutive cycles with a device failing throughout
    bool cycleHandled = false;  // the alert pass has run for the current cycle

    // Consecutive handled cycles each device counted in failedNow has failed.
    std::map<std::string, int> failedRuns;
    // Failed devices the user acknowledged, with when ("YYYY-MM-DD HH:MM"),
    // until they answer again.
    std::map<std::string, std::string> acknowledged;
    // Failed devices left out of the last cycle's alerts (behind a failed
    // device, in maintenance, acknowledged).
    std::set<std::string> quietFailed;
    // Of those, the ones behind a failed device, with that device.
    std::map<std::string, std::string> unreachable;
    // Every device the last handled cycle found failed, quiet or not.
    std::set<std::string> failing;
};

} // namespace tally
