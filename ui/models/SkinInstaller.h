#pragma once

#include <functional>
#include <string>

namespace tally {

class MessageBoxes;
class SkinStore;

// Unpacks the zip archives waiting in the skins folder, each into a skin
// folder named after the archive up to its first ".", and deletes them.
class SkinInstaller {
public:
    using ProcessEvents = std::function<void()>;

    // skinsFolder ends with "/".
    SkinInstaller(SkinStore& store, MessageBoxes& messages, std::string skinsFolder,
                  ProcessEvents processEvents);

    // Returns how many archives were installed.
    int installSkins();

    // "blue.new.zip" gives "blue".
    static std::string skinNameOf(const std::string& archiveName);

private:
    bool installOne(const std::string& archiveName, bool tellSuccess);

    SkinStore& store_;
    MessageBoxes& messages_;
    std::string skinsFolder_;
    ProcessEvents processEvents_;
};

} // namespace tally
