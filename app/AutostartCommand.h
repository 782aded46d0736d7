#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tally {

class Environment;

// Carries out "--autostart on|off" before any window exists: writes or
// removes the autostart entry and tells the user what happened.
class AutostartCommand {
public:
    // Nothing when the command line holds no such request (the program
    // runs); else the exit code after carrying it out.
    static std::optional<int> run(const std::vector<std::string>& arguments,
                                  const std::string& executablePath, const Environment& environment,
                                  std::ostream& out, std::ostream& errors);
};

} // namespace tally
