#pragma once

#include "core/CommandLine.h"

#include <iosfwd>
#include <string>

namespace tally {

class Environment;
struct FileLocations;

// "--history", "--outages" and "--availability": reads the history file
// and prints, without a display; the PDF is drawn on the offscreen platform.
class HistoryCommandLine {
public:
    static constexpr const char* kFileName = "history.sqlite";

    static int run(const CommandLine& command, const std::string& executablePath,
                   const Environment& environment, std::ostream& out, std::ostream& errors);

    // The history file the program keeps: the one named, else history.sqlite
    // in the state folder (the program's own folder when portable).
    static std::string path(const CommandLine& command, const FileLocations& folders);
};

} // namespace tally
