/*
 * Turns history rows into CSV or JSON text held in one string buffer. Every row goes through
 * beginRow, its fields and endRow, and each field passes through separator, which adds the comma
 * and, in JSON, the quoted name. endRow writes the buffer out once it reaches kFlushBytes. finish,
 * called at the latest by the destructor and guarded by finished_, closes the JSON array and
 * writes the rest.
 */
#include "history/HistoryOutput.h"

#include "history/CalendarTime.h"
#include "history/CsvText.h"
#include "history/HistoryTiers.h"
#include "history/UtcOffsets.h"

#include <array>
#include <cstdio>
#include <ostream>

namespace tally {

namespace {

// 65536 bytes; the buffer reserves twice this, so a row that crosses the mark seldom reallocates.
constexpr std::size_t kFlushBytes = 1 << 16;

std::string summaryReason(const PeriodSummary& summary) {
    // Only a length equal to a day is called daily; any other length is called hourly.
    const char* kind = summary.lengthSeconds == HistoryTiers::kDay ? "daily" : "hourly";
    return std::string(kind) + " summary: " + std::to_string(summary.checks) + " checks, " +
           std::to_string(summary.failures) + " failed, " + std::to_string(summary.secondsUp) +
           " s up of " + std::to_string(summary.secondsChecked) + " s checked";
}

} // namespace

HistoryOutput::HistoryOutput(std::ostream& out, HistoryFormat format, const UtcOffsets& zone,
                             std::string_view csvHeader)
    : out_(out), format_(format), zone_(zone) {
    buffer_.reserve(kFlushBytes * 2);
    if (format_ == HistoryFormat::Csv) {
        buffer_ += csvHeader;
        buffer_ += '\n';
    } else {
        buffer_ += '[';
    }
}

HistoryOutput::~HistoryOutput() {
    finish();
}

void HistoryOutput::finish() {
    if (finished_)
        return;
    finished_ = true;
    if (format_ == HistoryFormat::Json)
        buffer_ += firstRow_ ? "]\n" : "\n]\n";
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    out_.flush();
    buffer_.clear();
}

void HistoryOutput::check(const CheckRecord& check) {
    beginRow();
    // time is the first field here, so it writes its own "time" separator.
    time(check.time);
    text("device", check.device);
    text("host", check.host);
    text("verdict", verdictName(check.verdict));
    text("reason", check.reason);
    number("sent", check.sent);
    number("lost", check.lost);
    const auto& trips = check.roundTrips;
    milliseconds("rtt_min_ms", trips ? std::optional(trips->minUs) : std::nullopt);
    milliseconds("rtt_avg_ms", trips ? std::optional(trips->avgUs) : std::nullopt);
    milliseconds("rtt_max_ms", trips ? std::optional(trips->maxUs) : std::nullopt);
    endRow();
}

void HistoryOutput::summary(const PeriodSummary& summary) {
    beginRow();
    time(summary.start);
    text("device", summary.device);
    text("host", summary.host);
    text("verdict", verdictName(summary.verdict()));
    // CSV has no summary columns, so the counts go as text in reason; JSON leaves reason empty and
    // adds named fields below, so its summary rows have more fields than check rows.
    if (format_ == HistoryFormat::Csv)
        text("reason", summaryReason(summary));
    else
        text("reason", "");
    number("sent", summary.sent);
    number("lost", summary.lost);
    const auto& trips = summary.roundTrips;
    milliseconds("rtt_min_ms", trips ? std::optional(trips->minUs) : std::nullopt);
    milliseconds("rtt_avg_ms", trips ? std::optional(trips->avgUs) : std::nullopt);
    milliseconds("rtt_max_ms", trips ? std::optional(trips->maxUs) : std::nullopt);
    if (format_ == HistoryFormat::Json) {
        text("summary", summary.lengthSeconds == HistoryTiers::kDay ? "day" : "hour");
        number("checks", summary.checks);
        number("failures", summary.failures);
        number("seconds_checked", summary.secondsChecked);
        number("seconds_up", summary.secondsUp);
    }
    endRow();
}

void HistoryOutput::outage(const OutageRecord& outage, std::int64_t now) {
    beginRow();
    text("device", outage.device);
    text("host", outage.host);
    // start is not the first field, so its separator is written here and time then skips its own.
    separator("start");
    time(outage.start);
    if (outage.end) {
        separator("end");
        time(*outage.end);
    } else {
        // An open outage has no end, giving null in JSON and an empty field in CSV; its duration
        // runs up to now.
        raw("end", format_ == HistoryFormat::Json ? "null" : "");
    }
    number("duration_s", outage.durationSeconds(now));
    text("reason", outage.reason);
    if (outage.acknowledged) {
        separator("acknowledged");
        time(*outage.acknowledged);
    } else {
        raw("acknowledged", format_ == HistoryFormat::Json ? "null" : "");
    }
    endRow();
}

void HistoryOutput::availability(const DeviceAvailability& device) {
    beginRow();
    text("device", device.device);
    text("host", device.host);
    const auto ratio = device.uptime.ratio();
    // Written with raw, so the percentage is unquoted; no ratio gives null or an empty field.
    raw("uptime_percent", ratio ? UptimeText::percent(*ratio)
                                : std::string(format_ == HistoryFormat::Json ? "null" : ""));
    number("outages", device.outages);
    number("longest_outage_s", device.longestOutageSeconds);
    number("downtime_s", device.downtimeSeconds);
    endRow();
}

void HistoryOutput::beginRow() {
    firstField_ = true;
    if (format_ == HistoryFormat::Json)
        buffer_ += firstRow_ ? "\n{" : ",\n{";
    firstRow_ = false;
}

void HistoryOutput::endRow() {
    buffer_ += format_ == HistoryFormat::Json ? "}" : "\n";
    // Writes without flushing the stream; only finish flushes.
    if (buffer_.size() >= kFlushBytes) {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }
}

// The name of the next field in JSON, the comma before it in both.
void HistoryOutput::separator(std::string_view name) {
    if (!firstField_)
        buffer_ += ',';
    firstField_ = false;
    if (format_ == HistoryFormat::Json) {
        JsonText::appendString(buffer_, name);
        buffer_ += ':';
    }
}

void HistoryOutput::time(std::int64_t utcTime) {
    if (firstField_)
        separator("time");
    const std::string iso = CalendarTime::isoTime(utcTime, offsetAt(utcTime));
    if (format_ == HistoryFormat::Json)
        JsonText::appendString(buffer_, iso);
    else
        buffer_ += iso;
}

void HistoryOutput::text(std::string_view name, std::string_view value) {
    separator(name);
    if (format_ == HistoryFormat::Json)
        JsonText::appendString(buffer_, value);
    else
        CsvText::appendField(buffer_, value);
}

void HistoryOutput::number(std::string_view name, std::int64_t value) {
    raw(name, std::to_string(value));
}

void HistoryOutput::milliseconds(std::string_view name, std::optional<std::uint32_t> microseconds) {
    if (!microseconds) {
        raw(name, format_ == HistoryFormat::Json ? "null" : "");
        return;
    }
    std::array<char, 24> text{};
    // 1234567 microseconds is written 1234.567, and the remainder is zero-padded, so 5 becomes
    // 0.005.
    std::snprintf(text.data(), text.size(), "%u.%03u", *microseconds / 1000, *microseconds % 1000);
    raw(name, text.data());
}

void HistoryOutput::raw(std::string_view name, std::string_view value) {
    separator(name);
    buffer_ += value;
}

// Offsets change on whole hours: one look-up per hour of rows.
int HistoryOutput::offsetAt(std::int64_t utcTime) {
    const std::int64_t hour = HistoryTiers::hourOf(utcTime);
    // A time whose hourOf value matches the previous one reuses the cached offset; the zone is
    // asked at that hourOf value, not at the row's own time.
    if (hour != cachedHour_) {
        cachedHour_ = hour;
        cachedOffset_ = zone_.offsetAt(hour);
    }
    return cachedOffset_;
}

} // namespace tally
