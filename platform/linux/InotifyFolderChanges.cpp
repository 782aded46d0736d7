#include "platform/linux/InotifyFolderChanges.h"

#include "platform/Clock.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

namespace tally {

namespace {

// An archive copied in is written after it appears, so writes count too.
constexpr std::uint32_t kWatched = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                   IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF |
                                   IN_ONLYDIR;

// After these the watch no longer reports what happens under the name.
constexpr std::uint32_t kWatchEnded = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_Q_OVERFLOW;

} // namespace

InotifyFolderChanges::InotifyFolderChanges(std::string folder, const Clock& clock)
    : folder_(std::move(folder)), clock_(clock), queue_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
}

InotifyFolderChanges::~InotifyFolderChanges() {
    if (queue_ >= 0)
        ::close(queue_);
}

// One watch per queue: adding it again for the same folder only renews it.
void InotifyFolderChanges::watch() {
    if (queue_ < 0 || watching_)
        return;
    watching_ = ::inotify_add_watch(queue_, folder_.c_str(), kWatched) >= 0;
}

bool InotifyFolderChanges::changedSinceLastAsked() {
    const bool changed = drainEvents() || !watching_;
    const std::uint64_t nowMs = clock_.monotonicMs();
    if (changed || nowMs - lastChangedMs_ >= kListedAnywayEveryMs) {
        lastChangedMs_ = nowMs;
        return true;
    }
    return false;
}

bool InotifyFolderChanges::drainEvents() {
    if (queue_ < 0)
        return false;
    bool any = false;
    alignas(inotify_event) std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t length = ::read(queue_, buffer.data(), buffer.size());
        if (length <= 0)
            return any;
        any = true;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + at, sizeof event);
            if ((event.mask & kWatchEnded) != 0)
                watching_ = false;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
}

} // namespace tally
