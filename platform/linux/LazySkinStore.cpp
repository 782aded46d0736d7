/*
 * Unpacks skin archives through the store of tallylamp-skins.so, loaded on first use; without it,
 * the returned text gives the loader's reason.
 */
#include "platform/linux/LazySkinStore.h"

namespace tally {

LazySkinStore::LazySkinStore(std::vector<std::string> moduleFolders)
    : unpacker_("tallylamp-skins.so", "tallylamp_make_skin_store", std::move(moduleFolders)) {}

std::string LazySkinStore::extractArchive(const std::string& archive,
                                          const std::string& destination) {
    if (SkinStore* unpacker = unpacker_.get())
        return unpacker->extractArchive(archive, destination);
    return "skin archives cannot be unpacked: " + unpacker_.error();
}

} // namespace tally
