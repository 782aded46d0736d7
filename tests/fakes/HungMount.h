#pragma once

#include "fakes/TemporaryFolder.h"

#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace tally::test {

// A real mount that never answers, like a share whose server has gone
// silent: a FUSE file system whose server end nobody reads, so every look at
// the folder (stat, statvfs) waits. Taking it down fails the calls still
// waiting, so no thread stays stuck after the test. Needs root and /dev/fuse;
// says why not otherwise.
class HungMount {
public:
    HungMount() {
        if (::geteuid() != 0) {
            skipReason_ = "needs root to mount a file system";
            return;
        }
        // Not inherited by programs the test starts: they must not keep the
        // mount alive, nor answer it.
        device_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (device_ < 0) {
            skipReason_ = "no /dev/fuse to mount a hung file system with";
            return;
        }
        const std::string options =
            "fd=" + std::to_string(device_) + ",rootmode=40000,user_id=0,group_id=0";
        const std::string target = path();
        const unsigned long flags = MS_NOSUID | MS_NODEV;
        if (::mount("tally-hung", target.c_str(), "fuse", flags, options.c_str()) != 0) {
            skipReason_ = "cannot mount a FUSE file system here";
            return;
        }
        mounted_ = true;
    }
    ~HungMount() {
        if (device_ >= 0)
            ::close(device_); // ends the connection: waiting calls fail at once
        if (mounted_)
            ::umount2(path().c_str(), MNT_DETACH);
    }
    HungMount(const HungMount&) = delete;
    HungMount& operator=(const HungMount&) = delete;

    bool ready() const { return mounted_; }
    const std::string& skipReason() const { return skipReason_; }
    std::string path() const { return folder_.path().string(); }

private:
    TemporaryFolder folder_;
    int device_ = -1;
    bool mounted_ = false;
    std::string skipReason_;
};

} // namespace tally::test
