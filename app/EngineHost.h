#pragma once

namespace tally {

// What the monitoring engine needs from the program around it, the bar or
// the headless service, beyond the tiles and the check timer.
class EngineHost {
public:
    virtual ~EngineHost() = default;
    // Unpacks skin archives waiting in the skins folder.
    virtual void installWaitingSkins() = 0;
    // A window is open that postpones check cycles.
    virtual bool isBlockingWindowVisible() const = 0;
    // Keeps events flowing until no check cycle is in progress.
    virtual void waitWhileChecking() = 0;
    // The program is ending: waits stop.
    virtual bool ending() const = 0;
};

} // namespace tally
