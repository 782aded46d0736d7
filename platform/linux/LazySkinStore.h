#pragma once

#include "platform/linux/FileSystemSkinStore.h"
#include "platform/linux/LazyModuleObject.h"

namespace tally {

// The skins folder read directly; archives unpacked by the module
// tallylamp-skins.so, loaded when the first archive is unpacked (on a
// background thread). Without the module an archive is refused with why.
class LazySkinStore : public FileSystemSkinStore {
public:
    explicit LazySkinStore(
        std::vector<std::string> moduleFolders = ModuleLoader::programModuleFolders());

    std::string extractArchive(const std::string& archive, const std::string& destination) override;

private:
    LazyModuleObject<SkinStore> unpacker_;
};

} // namespace tally
