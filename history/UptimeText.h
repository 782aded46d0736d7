#pragma once

#include "history/OutageRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tally {

// Time checked and time up over a window; the ratio is nothing without checks.
struct UptimeFigures {
    std::int64_t secondsChecked = 0;
    std::int64_t secondsUp = 0;

    std::optional<double> ratio() const {
        if (secondsChecked <= 0)
            return std::nullopt;
        return static_cast<double>(secondsUp) / static_cast<double>(secondsChecked);
    }
    friend bool operator==(const UptimeFigures&, const UptimeFigures&) = default;
};

// A device's uptime over the last 24 hours, 7 days and 30 days and its last
// outage, for the tip and the metrics.
struct DeviceUptime {
    UptimeFigures day;
    UptimeFigures week;
    UptimeFigures month;
    std::optional<OutageRecord> lastOutage;

    friend bool operator==(const DeviceUptime&, const DeviceUptime&) = default;
};

class UptimeText {
public:
    // A ratio as a percentage with at most two decimals, rounded down so
    // that "100" means no failure at all: 0.99937 -> "99.93", 1 -> "100".
    static std::string percent(double ratio);
    // "up 99.93 % 24 h, 99.8 % 7 d, 100 % 30 d"; a window without checks
    // shows "-"; empty when no window has any.
    static std::string line(const DeviceUptime& uptime);
    // "last down 2026-12-11 03:12, 4 min, HTTP 502", or while it lasts
    // "down since 2026-12-11 03:12, HTTP 502"; empty without an outage.
    static std::string lastOutageLine(const DeviceUptime& uptime, std::int64_t now,
                                      int offsetSeconds);
};

} // namespace tally
