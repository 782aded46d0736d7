#pragma once

#include "app/CommandLine.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace tally {

class Environment;
struct FileLocations;

// "--history", "--outages" and "--availability": reads the history file
// and prints, without a display; the PDF is drawn on the offscreen platform.
class HistoryCommandLine {
public:
    static constexpr const char* kFileName = "history.sqlite";
    // In the user's configuration folder: the file chosen in the settings
    // dialog, its first line.
    static constexpr const char* kChoiceFileName = "tallylamp/history.conf";

    static int run(const CommandLine& command, const std::string& executablePath,
                   const Environment& environment, std::ostream& out, std::ostream& errors);

    // The history file the program keeps: the one named on the command line,
    // else the one chosen in the settings dialog, else history.sqlite in the
    // state folder (the program's own folder when portable).
    static std::string path(const std::optional<std::string>& named, const FileLocations& folders,
                            const Environment& environment);
    // Remembers the file chosen in the settings dialog; false when it cannot.
    static bool rememberChoice(const std::string& path, const Environment& environment);
};

} // namespace tally
