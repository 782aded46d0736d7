#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tally {

// "--autostart on|off": the XDG autostart entry that starts the program with
// the desktop session, $XDG_CONFIG_HOME/autostart/<desktop id>.
class AutostartEntry {
public:
    static constexpr const char* kOption = "--autostart";
    static constexpr const char* kDesktopId = "example.greyheron.TallyLamp.desktop";
    static constexpr const char* kUsage = "usage: tallylamp [--autostart on|off]";

    enum class Request { None, On, Off, Invalid };

    // The request on the command line (arguments after the program name).
    // Arguments other than the option are left to the toolkit.
    static Request requested(const std::vector<std::string>& arguments);

    // configHome ends with "/" (FileLocations::configHome).
    static std::string path(const std::string& configHome);

    // The entry that starts this executable.
    static std::string contents(const std::string& executablePath);

    // The path quoted for a desktop entry's Exec key where it needs it.
    static std::string execQuoted(const std::string& executablePath);
};

} // namespace tally
