#pragma once

#include "platform/SkinStore.h"

namespace tally {

// Skin folders on the local file system; archives unpacked with libzip.
class LibZipSkinStore : public SkinStore {
public:
    std::vector<std::string> folderNames(const std::string& folder) const override;
    std::vector<std::string> zipArchiveNames(const std::string& folder) const override;
    std::optional<std::string> findFileIgnoringCase(const std::string& folder,
                                                    const std::string& name) const override;
    std::string extractArchive(const std::string& archive, const std::string& destination) override;
    bool removeFile(const std::string& path) override;
};

} // namespace tally
