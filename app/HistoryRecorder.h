#pragma once

#include "history/CheckRecord.h"
#include "history/UptimeText.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

namespace tally {

class DeviceList;
class EventLog;
class HistoryWriter;
class LatencyHistory;
class TileBoard;

// The history's one link to the running monitor: fed after each finished
// cycle, it turns the cycle's per-device results into check records and
// hands them to the history's writer thread. The writer's lines reach the
// event log on this (the interface) thread.
class HistoryRecorder {
public:
    using Clock = std::function<std::int64_t()>; // seconds since 1970 UTC

    HistoryRecorder(const std::string& path, EventLog& log, Clock clock = systemClock());
    ~HistoryRecorder();
    HistoryRecorder(const HistoryRecorder&) = delete;
    HistoryRecorder& operator=(const HistoryRecorder&) = delete;

    // The file the bar and the service keep for this run: --history-file,
    // else history.sqlite in the state folder. Set once at start.
    static void chooseFile(const std::string& path);
    static std::string chosenFile();

    // A cycle has ended: every checked device's verdict as its tile shows it
    // (failed behind a failed device: unreachable).
    void cycleFinished(const DeviceList& devices, const TileBoard& board,
                       const LatencyHistory& latency, int intervalSeconds);
    // The user acknowledged the failed device name: its open outage says when.
    void deviceAcknowledged(const std::string& name);
    // The records of a finished cycle, at now.
    static std::vector<CheckRecord> recordsOf(const DeviceList& devices, const TileBoard& board,
                                              const LatencyHistory& latency, int intervalSeconds,
                                              std::int64_t now);
    // Why a check failed, from what the check result holds today.
    static std::string failureReason(const std::string& host, int echoesSent);

    std::optional<DeviceUptime> uptimeOf(const std::string& device, const std::string& host) const;
    // The tip's lines under the chart: uptime and the last outage; none
    // without a history of the device.
    std::vector<std::string> tipLines(const std::string& device, const std::string& host) const;

    // Once the file is open, on this thread: the last checks of each device
    // from earlier runs, oldest first, for the tip's chart.
    void onRestored(std::function<void(const std::vector<CheckRecord>&)> restored);
    // Puts them into the latency history for hosts without checks of this run.
    static void restore(const std::vector<CheckRecord>& checks, LatencyHistory& latency);
    std::int64_t now() const { return clock_(); }
    HistoryWriter& writer() { return *writer_; }
    // The file written now.
    std::string path() const;
    // Writes to another file from now on (a copy of the history so far when
    // it is new), and remembers it for the next start.
    void moveTo(const std::string& path);
    void setRemember(std::function<void(const std::string& path)> remember) {
        remember_ = std::move(remember);
    }

    static Clock systemClock();

private:
    Clock clock_;
    std::function<void(const std::string&)> remember_;
    QObject logContext_; // queued log lines die with the recorder
    std::unique_ptr<HistoryWriter> writer_;
};

} // namespace tally
