#pragma once

#include "history/HistoryOutput.h"
#include "history/HistorySource.h"
#include "platform/PrintedPage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tally {

// Availability of every device over a month: uptime, outages, the longest
// and the downtime, each outage counted for the part inside the month (and
// an open one up to now).
class AvailabilityReport {
public:
    static constexpr const char* kJobTitle = "Availability Report";

    static std::vector<DeviceAvailability> devices(const std::vector<DeviceUptimeFigures>& uptime,
                                                   const std::vector<OutageRecord>& outages,
                                                   std::int64_t from, std::int64_t to,
                                                   std::int64_t now);

    // One landscape page in device pixels of about 600 dots per inch, with
    // the status report's fonts and spacing. Rows that do not fit end in a
    // line saying how many were left out.
    static PrintedPage layout(const std::vector<DeviceAvailability>& devices,
                              const std::string& month, const std::string& siteName, int width,
                              int height);
};

} // namespace tally
