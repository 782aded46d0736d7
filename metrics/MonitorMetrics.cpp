/*
 * Collects per-device figures from the device list, tile board and latency history, then writes
 * them as exposition text together with cycle timing, alert counts and program facts. devicesOf
 * builds the DeviceFigures list that text takes. Each family writes its HELP and TYPE lines even
 * when no device has a value, and a device adds a sample only where its figure is known.
 */
#include "metrics/MonitorMetrics.h"

#include "alerts/AlertCounts.h"
#include "core/DeviceList.h"
#include "core/ServiceAddress.h"
#include "core/Settings.h"
#include "core/TileBoard.h"
#include "metrics/CycleTiming.h"
#include "metrics/ExpositionText.h"
#include "monitor/LatencyHistory.h"

#include <cmath>
#include <optional>
#include <set>
#include <utility>

namespace tally {

namespace {

// The figures the latest disk check left for this very device; a share
// that could not be measured shows no size.
void readDisk(const DeviceLine& device, const DiskFigures& disk, DeviceFigures& figures) {
    // A device with a blank or space-only path has no share to measure, so its disk figures are
    // left out.
    if (device.path().find_first_not_of(' ') == std::string::npos)
        return;
    // Figures whose name or host differ from this device's are not taken, so another device's
    // figures are never shown for it.
    if (disk.name != device.name() || disk.host != device.host())
        return;
    if (disk.totalBytes <= 0 || disk.freeBytes < 0)
        return;
    figures.diskTotalBytes = disk.totalBytes;
    figures.diskFreeBytes = disk.freeBytes;
}

std::optional<bool> upOf(TileState state, const std::deque<LatencyHistory::Check>& checks) {
    switch (state) {
    case TileState::OK:
        // OK and Dead give the answer directly; Unknown and Space give none.
        return true;
    case TileState::Dead:
        return false;
    case TileState::Low:
        // Low on disk covers the tile's answer: the last check tells it.
        if (checks.empty())
            return std::nullopt;
        // Up when the last check lost fewer echoes than it sent: 3 sent with 2 lost is up, while 3
        // sent with 3 lost is down.
        return checks.back().echoesLost() < checks.back().echoesSent;
    case TileState::Unknown:
    case TileState::Space:
        break;
    }
    return std::nullopt;
}

void readHistory(const LatencyHistory& history, DeviceFigures& figures) {
    const auto& checks = history.checksOf(figures.host);
    if (checks.empty())
        return;
    // The round trip is the last recorded value of the last check, converted from microseconds to
    // seconds: 1500 gives 0.0015.
    if (!checks.back().roundTripsMicroseconds.empty())
        figures.lastRoundTripSeconds = checks.back().roundTripsMicroseconds.back() / 1e6;
    const LatencyHistory::Summary summary = history.summaryOf(figures.host);
    // Loss is taken over the summary of the kept checks, not just the last one; with no echoes
    // sent it stays unset rather than dividing by zero.
    if (summary.echoesSent > 0)
        figures.lossRatio = static_cast<double>(summary.echoesLost) / summary.echoesSent;
    // Only a device known to be down gets a failure reason, so an unknown or unreachable one has
    // none.
    if (figures.up == false)
        figures.failureReason = history.failureReasonOf(figures.host);
}

ExpositionText::Labels labelsOf(const DeviceFigures& device) {
    return {{"device", device.name}, {"host", device.host}, {"probe", device.probe}};
}

void deviceFamily(ExpositionText& out, const std::vector<DeviceFigures>& devices, const char* name,
                  const char* help, std::optional<double> (*valueOf)(const DeviceFigures&)) {
    out.family(name, "gauge", help);
    for (const DeviceFigures& device : devices)
        if (const auto value = valueOf(device))
            out.sample(name, labelsOf(device), *value);
}

// One family, a sample per device and window.
void uptimeFamily(ExpositionText& out, const std::vector<DeviceFigures>& devices) {
    constexpr const char* kName = "tallylamp_device_uptime_ratio";
    out.family(kName, "gauge",
               "Share of the checked time the device answered, from the history, over the last "
               "24 hours, 7 days or 30 days (window).");
    for (const DeviceFigures& device : devices) {
        // Each window with a ratio becomes its own sample, with an extra window label after the
        // device labels.
        const std::pair<const char*, std::optional<double>> windows[] = {
            {"24h", device.uptime24h}, {"7d", device.uptime7d}, {"30d", device.uptime30d}};
        for (const auto& [window, ratio] : windows) {
            if (!ratio)
                continue;
            ExpositionText::Labels labels = labelsOf(device);
            labels.emplace_back("window", window);
            out.sample(kName, labels, *ratio);
        }
    }
}

// Turns the optional integer disk figures into the optional double that valueOf must return.
template <typename T> std::optional<double> asDouble(const std::optional<T>& value) {
    if (!value)
        return std::nullopt;
    return static_cast<double>(*value);
}

} // namespace

std::vector<DeviceFigures> MonitorMetrics::devicesOf(const DeviceList& devices,
                                                     const TileBoard& board,
                                                     const LatencyHistory& history) {
    std::vector<DeviceFigures> figures;
    std::set<std::pair<std::string, std::string>> seen;
    // Only the monitored lines are walked, and the index also serves as the tile number for the
    // board lookups.
    for (std::size_t index = 0; index < devices.monitoredCount(); ++index) {
        const DeviceLine& device = devices.at(index);
        // Lines that cannot be checked are skipped, and so is a second line with the same name and
        // host, whose figures would repeat the first one's labels.
        if (!device.isCheckable() || !seen.emplace(device.name(), device.host()).second)
            continue;
        DeviceFigures each;
        each.name = device.name();
        each.host = device.host();
        each.probe = probeKindName(parseServiceAddress(each.host).kind);
        const int tile = static_cast<int>(index);
        each.up = upOf(board.tileState(tile), history.checksOf(each.host));
        // Whether it is up is not known while the way to it is down.
        if (each.up == false && board.tileMark(tile) == TileMark::Unreachable) {
            each.up.reset();
            each.unreachable = true;
        }
        readHistory(history, each);
        readDisk(device, board.diskFigures(tile), each);
        figures.push_back(std::move(each));
    }
    return figures;
}

std::string MonitorMetrics::programVersion() {
    const std::string release = Settings::kProgramRelease;
    // The version is whatever follows the last 'v' in the release text; with no 'v', rfind gives
    // npos and npos + 1 wraps to 0, so the whole text is kept.
    return release.substr(release.rfind('v') + 1);
}

std::string MonitorMetrics::text(const std::vector<DeviceFigures>& devices,
                                 const CycleTiming& cycles, const AlertCounts& alerts,
                                 const ProgramFigures& program) {
    ExpositionText out;
    deviceFamily(out, devices, "tallylamp_device_up",
                 "1 when the device answered its last check, 0 when it did not; no sample "
                 "while that is not known or the device is unreachable.",
                 [](const DeviceFigures& d) {
                     return d.up ? std::optional<double>(*d.up ? 1.0 : 0.0) : std::nullopt;
                 });
    deviceFamily(out, devices, "tallylamp_device_unreachable",
                 "1 while the device does not answer because a device it is reached through "
                 "has failed; no sample otherwise.",
                 [](const DeviceFigures& d) {
                     return d.unreachable ? std::optional<double>(1.0) : std::nullopt;
                 });
    deviceFamily(out, devices, "tallylamp_device_round_trip_seconds",
                 "Round trip of the last answered echo of the device's last check.",
                 [](const DeviceFigures& d) { return d.lastRoundTripSeconds; });
    deviceFamily(out, devices, "tallylamp_device_loss_ratio",
                 "Share of the echoes lost over the device's last checks kept (up to 60).",
                 [](const DeviceFigures& d) { return d.lossRatio; });
    deviceFamily(out, devices, "tallylamp_device_disk_free_bytes",
                 "Free bytes of the device's share at the last disk check.",
                 [](const DeviceFigures& d) { return asDouble(d.diskFreeBytes); });
    deviceFamily(out, devices, "tallylamp_device_disk_total_bytes",
                 "Size in bytes of the device's share at the last disk check.",
                 [](const DeviceFigures& d) { return asDouble(d.diskTotalBytes); });
    out.family("tallylamp_device_failure_info", "gauge",
               "1 while the device is failed, with why its last check failed.");
    for (const DeviceFigures& device : devices)
        if (device.up == false && !device.failureReason.empty()) {
            ExpositionText::Labels labels = labelsOf(device);
            labels.emplace_back("reason", device.failureReason);
            out.sample("tallylamp_device_failure_info", labels, 1);
        }

    uptimeFamily(out, devices);

    out.family("tallylamp_cycle_duration_seconds", "gauge",
               "Duration of the last check cycle's checks and disk check.");
    // No duration sample appears until a timed cycle has completed, but the family header is
    // always written.
    if (const auto seconds = cycles.lastDurationSeconds())
        out.sample("tallylamp_cycle_duration_seconds", {}, *seconds);
    out.family("tallylamp_cycles_completed_total", "counter",
               "Check cycles completed since the program started.");
    out.sample("tallylamp_cycles_completed_total", {},
               static_cast<double>(cycles.cyclesCompleted()));
    out.family("tallylamp_alerts_raised_total", "counter",
               "Alerts raised since the program started, by kind.");
    // Every kind in kKinds gets a sample, zero included, so each counter series exists from the
    // start.
    for (const AlertKind kind : AlertCounts::kKinds)
        out.sample("tallylamp_alerts_raised_total", {{"kind", AlertCounts::name(kind)}},
                   static_cast<double>(alerts.of(kind)));
    out.family("tallylamp_build_info", "gauge", "1, with the program's version.");
    // A version given in program wins; when it is empty, the one taken from the release text is
    // used.
    out.sample("tallylamp_build_info",
               {{"version", program.version.empty() ? programVersion() : program.version}}, 1);
    out.family("process_start_time_seconds", "gauge",
               "Start time of the process since 1970 in seconds.");
    // Without a known start time, only the family lines are written.
    if (program.startTimeSeconds)
        out.sample("process_start_time_seconds", {}, *program.startTimeSeconds);
    return out.text();
}

} // namespace tally
