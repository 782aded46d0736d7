#pragma once

#include "platform/linux/FileSystemSkinStore.h"

#include <cstdint>

namespace tally {

// Skin folders on the local file system; archives unpacked with libzip.
class LibZipSkinStore : public FileSystemSkinStore {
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

    // Refuses an archive over the limits from its central directory before
    // anything is written, and stops an entry that unpacks to more than the
    // directory said. Unpacks into a hidden folder beside destination that
    // becomes destination, or is merged into it file by file, only when
    // every entry is complete.
    std::string extractArchive(const std::string& archive, const std::string& destination) override;

private:
    Limits limits_;
};

} // namespace tally
