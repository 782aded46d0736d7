#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tally {

// What is known about the running program's surroundings when it starts.
struct FileLocationFacts {
    std::string executableFolder; // ends with "/"
    bool executableFolderWritable = false;
    bool settingsFileBesideExecutable = false;
    // executableFolder + "../share/tallylamp/" is a folder: the program was
    // installed (bin/, libexec/tallylamp/, share/tallylamp/) rather than
    // copied somewhere as one folder.
    bool installedLayout = false;
    std::optional<std::string> xdgConfigHome;
    std::optional<std::string> home;
    std::optional<std::string> xdgStateHome;
};

// Where the program's files are. A portable program keeps everything in the
// executable's folder. An installed one keeps the user's files (settings
// file, its backup copy, report PDFs, own skins) in the per-user
// configuration folder and reads shipped skins and help from its data folder.
struct FileLocations {
    static constexpr const char* kFolderName = "tallylamp";
    static constexpr const char* kSkinsFolderName = "skins/";
    // Beside the executable's folder (bin/) in an installed layout.
    static constexpr const char* kDataFolder = "share/tallylamp/";
    static constexpr const char* kHelperFolder = "libexec/tallylamp/";
    static constexpr const char* kEventLogFileName = "events.log";

    bool portable = true;
    std::string settingsFolder;               // TallyLamp.ini, TallyLamp.220, report PDFs
    std::string userSkinsFolder;              // the user's own skins; archives are dropped here
    std::vector<std::string> skinsFolders;    // read in this order: the first holder of a name wins
    std::string dataFolder;                   // help/index.html
    std::string helperFolder;                 // the remote-restart helper
    std::string stateFolder;                  // events.log and its older copies
    std::vector<std::string> foldersToCreate; // before first use

    // Everything in one folder (ending with "/"), as the build folder runs.
    static FileLocations portableIn(const std::string& programFolder);
    static FileLocations decide(const FileLocationFacts& facts);

    // The user's configuration folder with a final "/": $XDG_CONFIG_HOME when
    // it is an absolute path, else $HOME/.config. Nothing when neither is usable.
    static std::optional<std::string> configHome(const std::optional<std::string>& xdgConfigHome,
                                                 const std::optional<std::string>& home);
    // The same for state kept between runs: $XDG_STATE_HOME, else
    // $HOME/.local/state.
    static std::optional<std::string> stateHome(const std::optional<std::string>& xdgStateHome,
                                                const std::optional<std::string>& home);

    std::string eventLogFile() const { return stateFolder + kEventLogFileName; }
};

} // namespace tally
