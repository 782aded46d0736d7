#pragma once

#include "platform/SkinStore.h"

#include <cstdint>

namespace tally {

// Skin folders on the local file system; archives unpacked with libzip.
class LibZipSkinStore : public SkinStore {
public:
    // What one skin archive may unpack to. A skin is fourteen small bitmaps,
    // so these leave room for any real skin and refuse a zip bomb.
    struct Limits {
        std::uint64_t totalBytes = 64ull << 20;
        std::uint64_t entryBytes = 16ull << 20;
        std::uint64_t entries = 1000;
    };

    LibZipSkinStore() = default;
    explicit LibZipSkinStore(Limits limits) : limits_(limits) {}

    std::vector<std::string> folderNames(const std::string& folder) const override;
    std::vector<std::string> zipArchiveNames(const std::string& folder) const override;
    std::optional<std::string> findFileIgnoringCase(const std::string& folder,
                                                    const std::string& name) const override;
    std::string fileStamp(const std::string& path) const override;
    // Refuses an archive over the limits from its central directory before
    // anything is written, and stops an entry that unpacks to more than the
    // directory said. Unpacks into a hidden folder beside destination that
    // becomes destination, or is merged into it file by file, only when
    // every entry is complete.
    std::string extractArchive(const std::string& archive, const std::string& destination) override;
    bool removeFile(const std::string& path) override;

private:
    Limits limits_;
};

} // namespace tally
