#pragma once

#include "fakes/TemporaryFolder.h"

#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace tally::test {

// A small file system of its own, to fill up or to make read-only: root
// ignores a folder's permissions, so only a read-only mount refuses it.
// Needs root; says why not otherwise.
class TmpfsMount {
public:
    explicit TmpfsMount(const std::string& size) : size_(size) {
        if (::geteuid() != 0) {
            skipReason_ = "needs root to mount a file system";
            return;
        }
        if (::mount("tally-history", path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                    ("size=" + size_).c_str()) != 0) {
            skipReason_ = "cannot mount a tmpfs here";
            return;
        }
        mounted_ = true;
    }
    ~TmpfsMount() {
        if (mounted_)
            ::umount2(path().c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool ready() const { return mounted_; }
    const std::string& skipReason() const { return skipReason_; }
    std::string path() const { return folder_.path().string(); }
    std::string pathOf(const std::string& name) const { return path() + "/" + name; }

    bool setReadOnly(bool readOnly) {
        const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV |
                                    (readOnly ? static_cast<unsigned long>(MS_RDONLY) : 0UL);
        return ::mount("tally-history", path().c_str(), "tmpfs", flags,
                       ("size=" + size_).c_str()) == 0;
    }

private:
    TemporaryFolder folder_;
    std::string size_;
    bool mounted_ = false;
    std::string skipReason_;
};

} // namespace tally::test
