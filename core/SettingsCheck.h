#pragma once

#include <string>
#include <vector>

namespace tally {

// One thing in a settings file that the program would not take as written.
struct SettingsProblem {
    int line = 0; // from 1
    std::string message;
    // The program would stop reading here (or refuse the whole file).
    bool stopsReading = false;

    friend bool operator==(const SettingsProblem&, const SettingsProblem&) = default;
};

// Reads a settings file's text the way the program does and lists every
// line it would refuse, ignore, change or stop at, in line order.
class SettingsCheck {
public:
    static std::vector<SettingsProblem> problems(const std::string& content);

    // "FILE:LINE: message"
    static std::string report(const std::string& file, const SettingsProblem& problem);

    // True when the program would take the whole file: it is a settings file
    // and no line stops reading.
    static bool readsCompletely(const std::vector<SettingsProblem>& problems);
};

} // namespace tally
