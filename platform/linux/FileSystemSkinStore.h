#pragma once

#include "platform/SkinStore.h"

namespace tally {

// The parts of the skins folder that need nothing but the file system:
// listing skins and archives, finding bitmaps, stamps and removal. Unpacking
// an archive is left to the class that knows the archive format.
class FileSystemSkinStore : public SkinStore {
public:
    std::vector<std::string> folderNames(const std::string& folder) const override;
    std::vector<std::string> zipArchiveNames(const std::string& folder) const override;
    std::optional<std::string> findFileIgnoringCase(const std::string& folder,
                                                    const std::string& name) const override;
    std::string fileStamp(const std::string& path) const override;
    bool removeFile(const std::string& path) override;
};

} // namespace tally
