#pragma once

#include "core/DeviceMarks.h"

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
    int failStreak = 0;         // consecutive cycles with failed devices
    bool cycleHandled = false;  // the alert pass has run for the current cycle
};

} // namespace tally
