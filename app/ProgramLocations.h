#pragma once

#include "core/FileLocations.h"

#include <string>

namespace tally {

class Environment;

// Looks at the running executable's surroundings and decides where the
// program's files are; creates the per-user folders it needs.
class ProgramLocations {
public:
    // executableFolder ends with "/".
    static FileLocationFacts facts(const std::string& executableFolder,
                                   const Environment& environment);
    static FileLocations forExecutable(const std::string& executableFolder,
                                       const Environment& environment);
    // Creates the folders the locations need; false when one could not be made.
    static bool createFolders(const FileLocations& locations);
};

} // namespace tally
