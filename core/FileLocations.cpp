#include "core/FileLocations.h"

namespace tally {
namespace {

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// "/usr/bin/" gives "/usr/"; the root folder is its own parent.
std::string parentFolder(const std::string& folder) {
    const std::size_t end = folder.find_last_not_of('/');
    if (end == std::string::npos)
        return "/";
    const std::size_t slash = folder.rfind('/', end);
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

bool absolute(const std::optional<std::string>& path) {
    return path && !path->empty() && path->front() == '/';
}

} // namespace

FileLocations FileLocations::portableIn(const std::string& programFolder) {
    FileLocations locations;
    locations.portable = true;
    locations.settingsFolder = programFolder;
    locations.userSkinsFolder = programFolder + kSkinsFolderName;
    locations.skinsFolders = {locations.userSkinsFolder};
    locations.dataFolder = programFolder;
    locations.helperFolder = programFolder;
    locations.stateFolder = programFolder;
    return locations;
}

std::optional<std::string>
FileLocations::configHome(const std::optional<std::string>& xdgConfigHome,
                          const std::optional<std::string>& home) {
    // Relative values are invalid by the XDG rules and are ignored.
    if (absolute(xdgConfigHome))
        return withSlash(*xdgConfigHome);
    if (absolute(home))
        return withSlash(*home) + ".config/";
    return std::nullopt;
}

std::optional<std::string> FileLocations::stateHome(const std::optional<std::string>& xdgStateHome,
                                                    const std::optional<std::string>& home) {
    if (absolute(xdgStateHome))
        return withSlash(*xdgStateHome);
    if (absolute(home))
        return withSlash(*home) + ".local/state/";
    return std::nullopt;
}

FileLocations FileLocations::decide(const FileLocationFacts& facts) {
    const std::string& executable = facts.executableFolder;
    // An existing settings file keeps a folder portable. An installed
    // executable's folder (bin/) is a system folder even for root, who
    // could write there; any other writable folder is a portable copy.
    if (facts.settingsFileBesideExecutable ||
        (facts.executableFolderWritable && !facts.installedLayout))
        return portableIn(executable);
    const auto config = configHome(facts.xdgConfigHome, facts.home);
    if (!config) // nowhere else to go: the program says so when it saves
        return portableIn(executable);

    FileLocations locations;
    locations.portable = false;
    locations.settingsFolder = *config + kFolderName + "/";
    locations.userSkinsFolder = locations.settingsFolder + kSkinsFolderName;
    const std::string prefix = parentFolder(executable);
    locations.dataFolder = facts.installedLayout ? prefix + kDataFolder : executable;
    locations.helperFolder = facts.installedLayout ? prefix + kHelperFolder : executable;
    locations.skinsFolders = {locations.userSkinsFolder, locations.dataFolder + kSkinsFolderName};
    const auto state = stateHome(facts.xdgStateHome, facts.home);
    locations.stateFolder = state ? *state + kFolderName + "/" : locations.settingsFolder;
    locations.foldersToCreate = {locations.settingsFolder, locations.userSkinsFolder,
                                 locations.stateFolder};
    return locations;
}

} // namespace tally
