#pragma once

#include "platform/FileStore.h"

namespace tally {

// FileStore on the local file system through POSIX calls.
class LocalFileStore : public FileStore {
public:
    // Opened without blocking (a FIFO would wait for a writer) and judged by
    // the open descriptor, so a symlink swapped meanwhile changes nothing:
    // anything but a regular file, or one over kMaxFileBytes, is OpenFailed.
    FileReadResult readFile(const std::string& path) const override;

    // Writes a temporary file next to the target, syncs it and renames it over
    // the target. The new file is 0600 whatever the old one had: settings
    // files hold a password. On failure the target is left as it was.
    std::string writeFileReplacing(const std::string& path, std::string_view content) override;

    // The copy is created with O_EXCL, so even a file appearing meanwhile is
    // never overwritten, and is 0600. A copy that fails part-way is removed;
    // only a regular source of at most kMaxFileBytes is copied.
    bool copyFileIfAbsent(const std::string& from, const std::string& to) override;
};

} // namespace tally
