#pragma once

#include <string>

namespace tally {

// The XDG autostart entry that starts the program with
// the desktop session, $XDG_CONFIG_HOME/autostart/<desktop id>.
class AutostartEntry {
public:
    static constexpr const char* kDesktopId = "example.greyheron.TallyLamp.desktop";
    // configHome ends with "/" (FileLocations::configHome).
    static std::string path(const std::string& configHome);

    // The entry that starts this executable.
    static std::string contents(const std::string& executablePath);

    // The path quoted for a desktop entry's Exec key where it needs it.
    static std::string execQuoted(const std::string& executablePath);
};

} // namespace tally
