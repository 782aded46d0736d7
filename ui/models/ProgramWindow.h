#pragma once

namespace tally {

// What the program's commands ask of the main window: its timers, the bar,
// and the check cycle.
class ProgramWindow {
public:
    virtual ~ProgramWindow() = default;
    virtual void stopStartupTimer() = 0;
    virtual void startStartupTimer() = 0;
    // Rebuilds the bar with the current skin, which has been resolved.
    virtual void buildBar() = 0;
    virtual void stopColourKeying() = 0;
    virtual void startCheckCycle() = 0;
    virtual void startCheckTimer() = 0;
    virtual bool isChecking() const = 0;
    // Lets the user interface run until no cycle is in progress.
    virtual void waitWhileChecking() = 0;
};

} // namespace tally
