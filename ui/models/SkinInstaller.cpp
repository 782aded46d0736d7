#include "ui/models/SkinInstaller.h"

#include "core/MessageBoxes.h"
#include "platform/SkinStore.h"

namespace tally {

SkinInstaller::SkinInstaller(SkinStore& store, MessageBoxes& messages, std::string skinsFolder,
                             ProcessEvents processEvents)
    : store_(store), messages_(messages), skinsFolder_(std::move(skinsFolder)),
      processEvents_(std::move(processEvents)) {}

std::string SkinInstaller::skinNameOf(const std::string& archiveName) {
    return archiveName.substr(0, archiveName.find('.'));
}

int SkinInstaller::installSkins() {
    const auto archives = store_.zipArchiveNames(skinsFolder_);
    const bool single = archives.size() == 1;
    int installed = 0;
    for (auto archive = archives.rbegin(); archive != archives.rend(); ++archive)
        installed += installOne(*archive, single) ? 1 : 0;
    if (archives.size() > 1 && installed > 0)
        messages_.information("Multiple skins have now been installed!");
    return installed;
}

bool SkinInstaller::installOne(const std::string& archiveName, bool tellSuccess) {
    const std::string skin = skinNameOf(archiveName);
    const std::string archivePath = skinsFolder_ + archiveName;
    // A name that starts with "." would unpack into the skins folder itself.
    const std::string failure = skin.empty()
                                    ? std::string("the archive has no name before its first \".\"")
                                    : store_.extractArchive(archivePath, skinsFolder_ + skin + "/");
    if (processEvents_)
        processEvents_();
    store_.removeFile(archivePath);
    if (!failure.empty()) {
        messages_.error("The skin archive " + archiveName + " was not installed:\r\n" + failure +
                        ".");
        return false;
    }
    if (tellSuccess)
        messages_.information(skin + " skin has been installed!");
    return true;
}

} // namespace tally
