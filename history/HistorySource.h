#pragma once

#include "history/CheckRecord.h"
#include "history/OutageRecord.h"
#include "history/PeriodSummary.h"
#include "history/UptimeText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tally {

// A stretch of the history, optionally of one device (by name).
struct HistoryRange {
    std::int64_t from = 0; // inclusive, seconds since 1970 UTC
    std::int64_t to = 0;   // exclusive
    std::optional<std::string> device;
};

// Receives the rows of a range: single checks where they are kept, hourly
// or daily summaries where they are gone. Summaries come first, oldest
// first, then the checks in the order they were made.
class HistoryVisitor {
public:
    virtual ~HistoryVisitor() = default;
    virtual void check(const CheckRecord& check) = 0;
    virtual void summary(const PeriodSummary& summary) = 0;
};

struct DeviceUptimeFigures {
    std::string device;
    std::string host;
    UptimeFigures figures;

    friend bool operator==(const DeviceUptimeFigures&, const DeviceUptimeFigures&) = default;
};

// The kept history, as the command line reads it. Each call answers false
// with the reason when the store cannot be read.
class HistorySource {
public:
    virtual ~HistorySource() = default;
    virtual bool readChecks(const HistoryRange& range, HistoryVisitor& visitor,
                            std::string& error) = 0;
    // Outages that overlap the range, by start.
    virtual bool readOutages(const HistoryRange& range, std::vector<OutageRecord>& outages,
                             std::string& error) = 0;
    // Time checked and time up of each device over the range.
    virtual bool readUptime(const HistoryRange& range, std::vector<DeviceUptimeFigures>& figures,
                            std::string& error) = 0;
};

} // namespace tally
