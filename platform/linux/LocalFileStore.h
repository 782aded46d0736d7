#pragma once

#include "platform/FileStore.h"

namespace tally {

// FileStore on the local file system through POSIX calls.
class LocalFileStore : public FileStore {
public:
    // A folder opens fine on Linux and only fails on read; it is reported as
    // OpenFailed since it is not a file that could be read at all.
    FileReadResult readFile(const std::string& path) const override;

    // Writes a temporary file next to the target, syncs it and renames it over
    // the target. The new file keeps the old one's permission bits, or gets
    // 0600 when there was none. On failure the target is left as it was.
    std::string writeFileReplacing(const std::string& path, std::string_view content) override;

    // The copy is created with O_EXCL, so even a file appearing meanwhile is
    // never overwritten, and gets the source's permission bits. A copy that
    // fails part-way is removed.
    bool copyFileIfAbsent(const std::string& from, const std::string& to) override;
};

} // namespace tally
