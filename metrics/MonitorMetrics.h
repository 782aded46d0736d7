#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tally {

class AlertCounts;
class CycleTiming;
class DeviceList;
class LatencyHistory;
class TileBoard;

// What the metrics endpoint reports about one device.
struct DeviceFigures {
    std::string name;
    std::string host;
    // How the device is checked: "icmp", "tcp" or "http".
    std::string probe = "icmp";
    // Answered its last check or not; nothing while that is not known
    // (no result yet, pinging was not possible, or unreachable).
    std::optional<bool> up;
    // Did not answer while a device it is reached through had failed.
    bool unreachable = false;
    std::optional<double> lastRoundTripSeconds;
    std::optional<double> lossRatio; // over the kept checks, 0 to 1
    std::optional<std::int64_t> diskFreeBytes;
    std::optional<std::int64_t> diskTotalBytes;
    // Why its last check failed, while it is failed.
    std::string failureReason;
    // Share of the checked time the device answered, from the history,
    // over the last 24 hours, 7 days and 30 days; nothing without checks.
    std::optional<double> uptime24h;
    std::optional<double> uptime7d;
    std::optional<double> uptime30d;

    friend bool operator==(const DeviceFigures&, const DeviceFigures&) = default;
};

// The program itself: its version and when it started.
struct ProgramFigures {
    std::string version;
    std::optional<double> startTimeSeconds; // since 1970, UTC
};

// The monitor's state as metrics for a central scraper.
class MonitorMetrics {
public:
    // The checked devices of the list, in list order. A second device with
    // the same name and host adds nothing (its series would be the same).
    static std::vector<DeviceFigures> devicesOf(const DeviceList& devices, const TileBoard& board,
                                                const LatencyHistory& history);

    // The whole exposition: every family with its help and type, the
    // devices' samples, the cycle figures, the alert counters and the
    // program's own figures.
    static std::string text(const std::vector<DeviceFigures>& devices, const CycleTiming& cycles,
                            const AlertCounts& alerts, const ProgramFigures& program = {});
    // The version of this program ("2.22").
    static std::string programVersion();
};

} // namespace tally
