#pragma once

#include "history/CheckRecord.h"
#include "history/HistoryTiers.h"
#include "history/UptimeText.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tally {

class SqliteHistoryStore;

// Writes each cycle's checks to the history file on a thread of its own: a
// cycle hands its checks over and goes on, it never waits for the disk.
// A damaged file is moved aside (history.sqlite.corrupt-DATE) and a new one
// started; a file that cannot be written (full disk, read-only folder)
// pauses the history, which keeps the latest cycles and tries again with
// each new one. Each of these is told once through the log line callback,
// which runs on the writer's thread.
class HistoryWriter {
public:
    using DeviceKey = std::pair<std::string, std::string>; // name, host
    using LogLine = std::function<void(const std::string& line)>;
    using Clock = std::function<std::int64_t()>; // seconds since 1970 UTC

    // Cycles kept while the file cannot be written, the newest; two hours of
    // cycles at 30 seconds.
    static constexpr std::size_t kCyclesKeptWhilePaused = 240;
    // Checks per device handed to the tip's chart at start.
    static constexpr std::size_t kRecentChecks = 60;
    // The write-ahead log is copied into the file by a thread of its own
    // from this many pages; from ten times as many the writer does it itself,
    // should the other fail.
    static constexpr int kCheckpointPages = 1000;

    HistoryWriter(std::string path, LogLine log, Clock clock);
    // Writes what was handed over (within the file's busy time-out) and ends.
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    // A finished cycle's checks, at now; returns at once.
    void submit(std::vector<CheckRecord> checks, std::int64_t now);
    // The user acknowledged the failed device at time: its open outage keeps
    // it. Written after the cycles handed over before; returns at once.
    void acknowledge(std::string device, std::int64_t time);
    // Writes from now on to another file; a file that is not there yet
    // starts as a copy of the history so far (the old file is kept).
    void moveTo(std::string path);
    // Until everything handed over so far is written or kept while paused.
    void waitIdle();

    bool paused() const;
    std::string path() const;
    // Each device's uptime and last outage; safe from any thread.
    std::map<DeviceKey, DeviceUptime> uptime() const;
    std::optional<DeviceUptime> uptimeOf(const std::string& device, const std::string& host) const;
    // The last checks of each device when the history was opened, oldest first.
    std::vector<CheckRecord> recentChecks() const;
    // Calls back (on the writer's thread) once recentChecks() is filled.
    void onOpened(std::function<void()> opened);
    // How long the writer took for the last cycle, in microseconds.
    std::int64_t lastWriteMicroseconds() const;

private:
    // A finished cycle, or an acknowledgement (in turn with the cycles, so
    // that the outage it marks has been written).
    struct Cycle {
        std::vector<CheckRecord> checks;
        std::int64_t now = 0;
        std::string acknowledged = {}; // the device, for an acknowledgement
    };

    void run();
    bool open(std::unique_lock<std::mutex>& lock);
    bool write(const Cycle& cycle);
    void moveAside(const std::string& reason);
    void pause(const std::string& reason);
    void refreshUptime(std::int64_t now);
    void moveUptimeWindows(std::int64_t now);
    void addToUptime(const std::vector<CheckRecord>& checks);
    void markAcknowledged(const std::string& device, std::int64_t time);
    void runCheckpoints();

    const LogLine log_;
    const Clock clock_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Cycle> queue_;
    std::string path_;
    std::string movedFrom_; // the file before moveTo(), until the copy is made
    bool reopen_ = true;
    bool stop_ = false;
    bool busy_ = false;
    bool fresh_ = false;   // cycles or a new path arrived since the last pass
    bool stalled_ = false; // the last attempt could not write; the next cycle retries
    bool paused_ = false;
    bool opened_ = false;
    std::function<void()> openedCallback_;
    std::map<DeviceKey, DeviceUptime> uptime_;
    std::vector<CheckRecord> recent_;
    std::int64_t lastWriteMicroseconds_ = 0;
    std::int64_t uptimeHour_ = 0;               // the hour the windows end in
    std::int64_t uptimeDay_ = 0;                // the day of the last full reading
    std::unique_ptr<SqliteHistoryStore> store_; // the writer thread's alone
    std::condition_variable checkpointWanted_;
    bool checkpointDue_ = false;
    std::thread thread_;
    std::thread checkpointer_;
};

} // namespace tally
