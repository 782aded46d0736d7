/*
 * Turns each finished monitoring cycle into check records and passes them to a HistoryWriter,
 * which owns the file; the recorder also answers the tip's uptime questions and can move the
 * history to another file. The writer's log lines and its opened notice are posted with queued
 * calls to a private QObject. They therefore run on the thread that owns that object, and Qt drops
 * them once the recorder, and that object with it, is destroyed. Restoring runs the other way:
 * checks from earlier runs become latency entries for hosts that have none this run. One static
 * string holds the file chosen at start.
 */
#include "app/HistoryRecorder.h"

#include "core/DeviceList.h"
#include "core/EventLog.h"
#include "core/ServiceAddress.h"
#include "core/TileBoard.h"
#include "monitor/LatencyHistory.h"
#include "platform/linux/HistoryWriter.h"
#include "platform/linux/LocalUtcOffsets.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <set>

#include <QMetaObject>

namespace tally {

namespace {

// A function-local static, so chooseFile and chosenFile share one string that exists before either
// is first called.
std::string& chosenPath() {
    static std::string path;
    return path;
}

// Space gives no verdict, so recordsOf writes no record for such a tile; Unknown is still
// recorded, as NotAttempted.
std::optional<Verdict> verdictOf(TileState state) {
    switch (state) {
    case TileState::OK:
    case TileState::Low: // answered; its disk is another matter
        return Verdict::Up;
    case TileState::Dead:
        return Verdict::Failed;
    case TileState::Unknown:
        return Verdict::NotAttempted;
    case TileState::Space:
        break;
    }
    return std::nullopt;
}

// The sum is kept in 64 bits so many large microsecond values cannot overflow; the average is
// truncated, e.g. {900, 1000, 1200} gives 900, 1033, 1200.
std::optional<RoundTrips> roundTripsOf(const std::vector<std::uint32_t>& trips) {
    if (trips.empty())
        return std::nullopt;
    const auto [min, max] = std::minmax_element(trips.begin(), trips.end());
    const std::uint64_t sum = std::accumulate(trips.begin(), trips.end(), std::uint64_t{0});
    return RoundTrips{*min, static_cast<std::uint32_t>(sum / trips.size()), *max};
}

} // namespace

// The log callback never touches the log itself: it queues the call on logContext_. clock_ is
// already initialized from clock when the writer is built, so the writer gets the recorder's
// clock.
HistoryRecorder::HistoryRecorder(const std::string& path, EventLog& log, Clock clock)
    : clock_(std::move(clock)) {
    writer_ = std::make_unique<HistoryWriter>(
        path,
        [this, &log](const std::string& line) {
            QMetaObject::invokeMethod(
                &logContext_, [&log, line] { log.addToLog(line); }, Qt::QueuedConnection);
        },
        clock_);
}

// Resetting in the body destroys the writer before clock_ and logContext_, so it never outlives
// the clock it was given.
HistoryRecorder::~HistoryRecorder() {
    // The writer's last lines are not told once the recorder goes.
    writer_.reset();
}

void HistoryRecorder::chooseFile(const std::string& path) {
    chosenPath() = path;
}

std::string HistoryRecorder::chosenFile() {
    return chosenPath();
}

HistoryRecorder::Clock HistoryRecorder::systemClock() {
    return [] {
        return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count());
    };
}

// The acknowledgement is stamped with the recorder's clock at the time of the call.
void HistoryRecorder::deviceAcknowledged(const std::string& name) {
    writer_->acknowledge(name, clock_());
}

void HistoryRecorder::cycleFinished(const DeviceList& devices, const TileBoard& board,
                                    const LatencyHistory& latency, int intervalSeconds) {
    // One reading of the clock stamps every record of the cycle and the submission alike.
    const std::int64_t now = clock_();
    writer_->submit(recordsOf(devices, board, latency, intervalSeconds, now), now);
}

std::vector<CheckRecord> HistoryRecorder::recordsOf(const DeviceList& devices,
                                                    const TileBoard& board,
                                                    const LatencyHistory& latency,
                                                    int intervalSeconds, std::int64_t now) {
    std::vector<CheckRecord> records;
    // Only checkable indexes are recorded, and each index serves both the device list and the
    // board.
    for (const int index : devices.checkableIndexes()) {
        const DeviceLine& device = devices.at(static_cast<std::size_t>(index));
        auto verdict = verdictOf(board.tileState(index));
        if (!verdict)
            continue;
        // A failed tile that the board marks Unreachable is recorded as Unreachable rather than
        // Failed.
        if (verdict == Verdict::Failed && board.tileMark(index) == TileMark::Unreachable)
            verdict = Verdict::Unreachable;
        CheckRecord record{.time = now,
                           .device = device.name(),
                           .host = device.host(),
                           .verdict = *verdict,
                           .intervalSeconds = intervalSeconds};
        // Checks are looked up by host text, so devices sharing a host share their echo figures.
        const auto& checks = latency.checksOf(device.host());
        // A check not attempted left no echoes behind.
        if (*verdict != Verdict::NotAttempted && !checks.empty()) {
            // Only the newest check of the host stands for this cycle's result.
            const LatencyHistory::Check& last = checks.back();
            record.sent = last.echoesSent;
            record.lost = last.echoesLost();
            record.roundTrips = roundTripsOf(last.roundTripsMicroseconds);
        }
        if (*verdict == Verdict::Failed || *verdict == Verdict::Unreachable) {
            // The reason kept by the latency history is preferred; only when it is empty is one
            // derived from the host and the echoes sent.
            record.reason = latency.failureReasonOf(device.host());
            if (record.reason.empty())
                record.reason = failureReason(device.host(), record.sent);
        }
        records.push_back(std::move(record));
    }
    return records;
}

// For a failed check the cycle kept no reason of (no host to check): the
// kind of check and what was lost say what is known.
std::string HistoryRecorder::failureReason(const std::string& host, int echoesSent) {
    // An empty or all-space host gives "no host".
    if (host.find_first_not_of(' ') == std::string::npos)
        return "no host";
    const ServiceAddress address = parseServiceAddress(host);
    // An unparsable host returns the parser's own error text.
    if (!address.valid())
        return address.error;
    // Non-ICMP checks have no echoes to count, so only the kind of check is named.
    if (address.kind != ProbeKind::Icmp)
        return std::string(probeKindName(address.kind)) + " check failed";
    // For example, 4 echoes sent gives "no answer to 4 echo requests".
    return "no answer to " + std::to_string(echoesSent) + " echo requests";
}

void HistoryRecorder::onRestored(std::function<void(const std::vector<CheckRecord>&)> restored) {
    // The writer's notice only queues the work; recentChecks is read and handed on when the queued
    // call runs on logContext_'s thread.
    writer_->onOpened([this, restored = std::move(restored)] {
        QMetaObject::invokeMethod(
            &logContext_, [this, restored] { restored(writer_->recentChecks()); },
            Qt::QueuedConnection);
    });
}

// The kept minimum, average and maximum stand for the echoes answered.
void HistoryRecorder::restore(const std::vector<CheckRecord>& checks, LatencyHistory& latency) {
    // Hosts that already have checks this run are skipped entirely, so restored entries never mix
    // with live ones.
    std::set<std::string> checkedThisRun;
    for (const CheckRecord& check : checks)
        if (!latency.checksOf(check.host).empty())
            checkedThisRun.insert(check.host);
    for (const CheckRecord& check : checks) {
        if (checkedThisRun.contains(check.host))
            continue;
        // The echo count is always restored; round trips only when some echoes were answered and a
        // summary was kept.
        LatencyHistory::Check restored{check.sent, {}};
        const int answered = check.answered();
        if (check.roundTrips && answered > 0) {
            const RoundTrips& trips = *check.roundTrips;
            // A single echo cannot carry three values, so only the average is restored.
            if (answered == 1) {
                restored.roundTripsMicroseconds = {trips.avgUs};
            } else {
                // The list is answered copies of the average with the minimum first and the
                // maximum last, e.g. 4 answered, 900/1000/1300 gives {900, 1000, 1000, 1300}; min
                // and max survive exactly, the mean only roughly.
                restored.roundTripsMicroseconds.assign(static_cast<std::size_t>(answered),
                                                       trips.avgUs);
                restored.roundTripsMicroseconds.front() = trips.minUs;
                restored.roundTripsMicroseconds.back() = trips.maxUs;
            }
        }
        latency.record(check.host, std::move(restored));
    }
}

std::vector<std::string> HistoryRecorder::tipLines(const std::string& device,
                                                   const std::string& host) const {
    // With no uptime known, no lines are returned and the tip shows the chart alone.
    const auto uptime = uptimeOf(device, host);
    if (!uptime)
        return {};
    std::vector<std::string> lines;
    if (std::string line = UptimeText::line(*uptime); !line.empty())
        lines.push_back(std::move(line));
    const std::int64_t now = clock_();
    // The last-outage line uses the local UTC offset at the recorder's present moment.
    if (std::string line =
            UptimeText::lastOutageLine(*uptime, now, LocalUtcOffsets().offsetAt(now));
        !line.empty())
        lines.push_back(std::move(line));
    return lines;
}

std::string HistoryRecorder::path() const {
    return writer_->path();
}

void HistoryRecorder::moveTo(const std::string& path) {
    writer_->moveTo(path);
    // remember_ is optional; when it is not set, the move lasts only for this run.
    if (remember_)
        remember_(path);
}

std::optional<DeviceUptime> HistoryRecorder::uptimeOf(const std::string& device,
                                                      const std::string& host) const {
    return writer_->uptimeOf(device, host);
}

} // namespace tally
