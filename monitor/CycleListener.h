#pragma once

#include "core/TileState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tally {

// One device's check as the cycle recorded it.
struct CheckedDevice {
    int device = 0; // its index in the device list
    std::string name;
    std::string host;
    TileState verdict = TileState::Unknown; // Unknown: no ping could be sent
    int echoesSent = 0;
    std::vector<std::uint32_t> roundTripsMicroseconds;
    std::string failureReason; // why a Dead verdict failed; empty otherwise
};

// Follows the check cycle from outside (history, reload, tests). Called on
// the cycle's thread; a listener must not start or stop the cycle from in
// here, only note what happened or post work for later.
class CycleListener {
public:
    virtual ~CycleListener() = default;
    // The first batch of a cycle goes out.
    virtual void cycleStarted() {}
    // One device's result, as recorded on its tile.
    virtual void deviceChecked(const CheckedDevice& /*checked*/) {}
    // The last result of a batch is in; the next batch or the end follows.
    virtual void batchFinished() {}
    // The alert pass of the cycle is over and the cycle is idle.
    virtual void cycleFinished() {}
};

} // namespace tally
