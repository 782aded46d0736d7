#pragma once

namespace tally {

class Environment;
class EventLog;

// The Qt side of WindowSystemChoice: sets the platform before the
// application object exists and notes in the log when the compositor places
// the windows.
class WindowSystem {
public:
    // Call before QApplication is constructed.
    static void chooseBeforeStart(const Environment& environment);
    // Call once the program has started: logs the note when it applies.
    static void noteIfPlacedByCompositor(EventLog& log);
};

} // namespace tally
