#pragma once

#include "core/DeviceLine.h"
#include "core/Settings.h"
#include "core/SettingsCheck.h"

#include <optional>
#include <string>
#include <vector>

namespace tally {

// A line of the file that the program does not know (a comment, an unknown
// key, a blank line): written back in its place. Its place is after the
// occurrence-th line of the known key anchor ("" for the header line).
//
// A route or window line that is not used is kept too, and anchors the
// lines after it: its occurrence is kUnused plus its place among the unused
// lines of its key. Whether such a line is used depends on the lines of its
// key before it, so it is written after all the used ones, and a saved file
// reads back as itself.
struct ForeignLine {
    static constexpr std::size_t kUnused = static_cast<std::size_t>(-1) / 2;

    std::string anchor;
    std::size_t occurrence = 0;
    std::string text;

    friend bool operator==(const ForeignLine&, const ForeignLine&) = default;
};

// One reading of a settings file's bytes: what the program takes from them
// and everything it would not take as written, each with its line.
struct SettingsReading {
    enum class Outcome {
        Read,            // every line was taken
        StoppedEarly,    // reading stopped at an Interval or Threshold; unreadLine says where
        NotSettingsFile, // no header of this version on the first line
    };

    Outcome outcome = Outcome::Read;
    Settings settings;
    std::vector<DeviceLine> devices;
    std::vector<std::string> skins;
    std::vector<ForeignLine> foreignLines;
    std::vector<SettingsProblem> problems; // in line order
    int unreadLine = 0;                    // from 1, where reading stopped
    std::string unreadText;                // that line
    // Why the file is not to replace settings already in use: not a settings
    // file, reading stops early, a malformed device line, or a last line
    // without a line end that is not complete (a save cut short).
    std::optional<SettingsProblem> refusal;
};

// The one reader of the settings file's text: start-up, "--check", reload
// and the dialogs all read through it.
class SettingsReader {
public:
    // Lines split at LF with one trailing CR removed, so CR LF and LF files
    // read alike. base holds the options whose keys are absent.
    static SettingsReading read(const std::string& content, const Settings& base = Settings{});
};

} // namespace tally
