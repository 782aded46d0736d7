#pragma once

#include "platform/FolderChanges.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace tally {

class Clock;

// FolderChanges through inotify: the kernel queues what happens in the
// folder, and asking reads that queue without waiting. The watch is added by
// watch(), on the thread that lists the folder; a folder removed or renamed,
// or a queue that overflowed, counts as changed and is watched afresh at the
// next watch().
class InotifyFolderChanges : public FolderChanges {
public:
    static constexpr std::uint64_t kListedAnywayEveryMs = 5 * 60'000;

    // The clock times the listing done anyway; it outlives this.
    InotifyFolderChanges(std::string folder, const Clock& clock);
    ~InotifyFolderChanges() override;
    InotifyFolderChanges(const InotifyFolderChanges&) = delete;
    InotifyFolderChanges& operator=(const InotifyFolderChanges&) = delete;

    void watch() override;
    bool changedSinceLastAsked() override;

private:
    // Reads every queued event; true when there was one. Clears watching_
    // when the watch has ended.
    bool drainEvents();

    const std::string folder_;
    const Clock& clock_;
    int queue_ = -1;
    std::atomic<bool> watching_{false};
    std::uint64_t lastChangedMs_ = 0;
};

} // namespace tally
