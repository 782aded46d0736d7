#pragma once

#include "history/HistorySource.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace tally {

class UtcOffsets;

enum class HistoryFormat { Csv, Json };

// A device's availability over a month.
struct DeviceAvailability {
    std::string device;
    std::string host;
    UptimeFigures uptime;
    int outages = 0;
    std::int64_t longestOutageSeconds = 0;
    std::int64_t downtimeSeconds = 0;

    friend bool operator==(const DeviceAvailability&, const DeviceAvailability&) = default;
};

// Writes history rows as CSV (a header line, then one line per row) or as a
// JSON array of objects, one per line. Times are ISO 8601 with the local
// offset; round trips in milliseconds. Buffered: finish() writes the rest.
class HistoryOutput : public HistoryVisitor {
public:
    static constexpr std::string_view kChecksHeader =
        "time,device,host,verdict,reason,sent,lost,rtt_min_ms,rtt_avg_ms,rtt_max_ms";
    static constexpr std::string_view kOutagesHeader =
        "device,host,start,end,duration_s,reason,acknowledged";
    static constexpr std::string_view kAvailabilityHeader =
        "device,host,uptime_percent,outages,longest_outage_s,downtime_s";

    HistoryOutput(std::ostream& out, HistoryFormat format, const UtcOffsets& zone,
                  std::string_view csvHeader);
    ~HistoryOutput() override;
    HistoryOutput(const HistoryOutput&) = delete;
    HistoryOutput& operator=(const HistoryOutput&) = delete;

    void check(const CheckRecord& check) override;
    // Where the checks are gone: the verdict of the period, and in the
    // reason field what it holds ("hourly summary: 120 checks, 2 failed").
    void summary(const PeriodSummary& summary) override;
    void outage(const OutageRecord& outage, std::int64_t now);
    void availability(const DeviceAvailability& device);
    // Ends the JSON array and writes what is buffered.
    void finish();

private:
    void beginRow();
    void endRow();
    void time(std::int64_t utcTime);
    void text(std::string_view name, std::string_view value);
    void number(std::string_view name, std::int64_t value);
    void milliseconds(std::string_view name, std::optional<std::uint32_t> microseconds);
    void raw(std::string_view name, std::string_view value);
    void separator(std::string_view name);
    int offsetAt(std::int64_t utcTime);

    std::ostream& out_;
    HistoryFormat format_;
    const UtcOffsets& zone_;
    std::string buffer_;
    bool firstRow_ = true;
    bool firstField_ = true;
    bool finished_ = false;
    std::int64_t cachedHour_ = -1;
    int cachedOffset_ = 0;
};

} // namespace tally
