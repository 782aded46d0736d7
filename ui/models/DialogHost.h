#pragma once

namespace tally {

// What the dialogs ask of the main window that owns the toolbar and the
// check cycle.
class DialogHost {
public:
    virtual ~DialogHost() = default;
    // Returns once no check cycle is in progress, letting events run meanwhile.
    virtual void waitWhileChecking() = 0;
    // Rebuilds the toolbar from the current skin and device list.
    virtual void rebuildBar() = 0;
    // Runs one check cycle at once and switches the check timer on.
    virtual void startCheckCycle() = 0;
};

} // namespace tally
