#pragma once

#include <string>

namespace tally {

// What the check cycle needs from the main window beyond the tiles and the
// check timer.
class CycleHost {
public:
    virtual ~CycleHost() = default;
    // Unpacks skin archives waiting in the skins folder.
    virtual void installWaitingSkins() = 0;
    // A window is open that postpones cycles (device editor, device dialog,
    // reboot dialog, event log, about box, settings dialog).
    virtual bool isBlockingDialogVisible() const = 0;
    // Lets the user interface handle what is pending, once.
    virtual void processPendingEventsOnce() = 0;
    // The first batch of a cycle is being sent out.
    virtual void cycleStarted() {}
    // A device failed its check for another reason than last time (or had
    // answered): told once per change, not every cycle.
    virtual void deviceFailed(const std::string& name, const std::string& reason) {
        (void)name;
        (void)reason;
    }
    // The alert pass for the finished cycle.
    virtual void checksComplete() = 0;
    // Pinging cannot be set up on this machine; message says why and how to
    // allow it. Called at most once per program run.
    virtual void pingingNotAllowed(const std::string& message) = 0;
    // Some pings of the cycle just ended could not be sent for want of a
    // thread or a socket; message says how many and why. At most once per
    // cycle.
    virtual void pingsNotAttempted(const std::string& message) = 0;
};

} // namespace tally
