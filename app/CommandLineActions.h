#pragma once

#include "app/CommandLine.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace tally {

class Environment;

// What the command line asks for that needs no display: usage, help,
// version, the autostart entry and the settings check. Carried out before
// any application object exists.
class CommandLineActions {
public:
    // Nothing when the program is to run (bar or headless); else the exit
    // code after carrying the action out.
    static std::optional<int> run(const CommandLine& command, const std::string& executablePath,
                                  const Environment& environment, std::ostream& out,
                                  std::ostream& errors);

    // "--check": every problem as FILE:LINE: message on standard output;
    // 0 when there is none, 1 otherwise.
    static int checkSettings(const std::string& path, std::ostream& out, std::ostream& errors);

    // The settings file the program would read: the one named, else the
    // usual one for this executable.
    static std::string settingsPath(const CommandLine& command, const std::string& executablePath,
                                    const Environment& environment);

    // Without a display the bar cannot start: the one line that says so,
    // or nothing when a display (or a chosen platform) is there.
    static std::optional<std::string> missingDisplay(const CommandLine& command,
                                                     const Environment& environment);
};

} // namespace tally
