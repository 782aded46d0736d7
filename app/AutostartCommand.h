#pragma once

#include <iosfwd>
#include <string>

namespace tally {

class Environment;

// Carries out "--autostart on|off" before any window exists: writes or
// removes the autostart entry and tells the user what happened.
class AutostartCommand {
public:
    // The exit code after writing (on) or removing the entry.
    static int run(bool on, const std::string& executablePath, const Environment& environment,
                   std::ostream& out, std::ostream& errors);
};

} // namespace tally
