/*
 * Builds an availability report for a month. devices merges uptime figures and outage records into
 * one sorted entry per device and address. layout places those entries on a printed page in fixed
 * columns and adds a closing line when they do not all fit. Column x positions and row spacing use
 * the page units of ReportPageLayout.
 */
#include "history/AvailabilityReport.h"

#include "history/CalendarTime.h"
#include "platform/ReportPageLayout.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace tally {

namespace {

using namespace ReportPageLayout;

// Space kept below the last row, in page units.
constexpr int kFooterSpace = 260;

struct Column {
    int x;
    const char* heading;
};
constexpr std::array kColumns = {Column{200, "DEVICE"},   Column{900, "IP ADDRESS"},
                                 Column{1600, "UPTIME"},  Column{2000, "OUTAGES"},
                                 Column{2400, "LONGEST"}, Column{2900, "DOWNTIME"}};

// Returns cells in kColumns order. An uptime ratio with no value prints "no checks", and the
// longest-outage cell shows "-" when there were no outages.
std::vector<std::string> cells(const DeviceAvailability& device) {
    const auto ratio = device.uptime.ratio();
    return {device.device,
            device.host,
            ratio ? UptimeText::percent(*ratio) + " %" : "no checks",
            std::to_string(device.outages),
            device.outages > 0 ? CalendarTime::durationText(device.longestOutageSeconds) : "-",
            CalendarTime::durationText(device.downtimeSeconds)};
}

} // namespace

std::vector<DeviceAvailability>
AvailabilityReport::devices(const std::vector<DeviceUptimeFigures>& uptime,
                            const std::vector<OutageRecord>& outages, std::int64_t from,
                            std::int64_t to, std::int64_t now) {
    std::vector<DeviceAvailability> result;
    // Maps each device and host pair to its position in result, so each pair gets one entry
    // however many records name it.
    std::map<std::pair<std::string, std::string>, std::size_t> index;
    auto entry = [&](const std::string& device, const std::string& host) -> DeviceAvailability& {
        auto [found, added] = index.try_emplace({device, host}, result.size());
        if (added) {
            DeviceAvailability fresh;
            fresh.device = device;
            fresh.host = host;
            result.push_back(std::move(fresh));
        }
        // Looks the entry up by position, because push_back may move elements; the returned
        // reference is good only until the next entry call.
        return result[found->second];
    };
    for (const DeviceUptimeFigures& figures : uptime)
        entry(figures.device, figures.host).uptime = figures.figures;
    // Time after now cannot count as downtime, so the end of the period is clamped to now.
    const std::int64_t end = std::min(to, now);
    for (const OutageRecord& outage : outages) {
        // This is the overlap of the outage with [from, end], where an open outage runs to now:
        // with from 1000, to 5000 and now 3000, an open outage from 2500 gives 500 seconds.
        const std::int64_t inside =
            std::min(outage.end.value_or(now), end) - std::max(outage.start, from);
        // An outage is skipped only when it has no overlap and did not start in [from, to). One
        // that started inside the period without positive overlap still adds to the count, but
        // adds no seconds.
        if (inside <= 0 && !(outage.start >= from && outage.start < to))
            continue;
        DeviceAvailability& device = entry(outage.device, outage.host);
        ++device.outages;
        device.downtimeSeconds += std::max<std::int64_t>(0, inside);
        device.longestOutageSeconds =
            std::max(device.longestOutageSeconds, std::max<std::int64_t>(0, inside));
    }
    // Sorts by device and then host, so the order does not depend on the input order.
    std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
        return std::tie(a.device, a.host) < std::tie(b.device, b.host);
    });
    return result;
}

PrintedPage AvailabilityReport::layout(const std::vector<DeviceAvailability>& devices,
                                       const std::string& month, const std::string& siteName,
                                       int width, int height) {
    PrintedPage page;
    auto rule = [&](int y) { page.lines.push_back({kLeft, y, width, y}); };
    auto text = [&](int x, int y, const std::string& value, const PageFont& font) {
        page.texts.push_back({x, y, value, font});
    };

    addFrame(page, siteName, "TallyLamp v2.22 - Availability Report " + month, width, height);
    rule(256);
    rule(260);
    for (const Column& column : kColumns)
        text(column.x, kColumnHeadY, column.heading, kHeadingFont);

    // The lowest y at which a row may start while still leaving kFooterSpace below it.
    const int lastRowY = height - kFooterSpace - kRowHeight;
    // Counts rows from kFirstRowY to lastRowY inclusive, clamped to zero when the page is too
    // short for any.
    const int fitting = std::max(0, (lastRowY - kFirstRowY) / kRowHeight + 1);
    const bool allFit = static_cast<int>(devices.size()) <= fitting;
    // When rows overflow, one fitting slot goes to the closing line: with room for 30 rows and 40
    // devices, 29 are drawn and the line says 11 more.
    const int shown = allFit ? static_cast<int>(devices.size()) : std::max(0, fitting - 1);
    for (int row = 0; row < shown; ++row) {
        const int y = kFirstRowY + kRowHeight * row;
        const auto values = cells(devices[static_cast<std::size_t>(row)]);
        for (std::size_t column = 0; column < kColumns.size(); ++column)
            text(kColumns[column].x, y, values[column], kRowFont);
    }
    // The closing line takes the row slot just after the last drawn row.
    if (!allFit)
        text(kColumns[0].x, kFirstRowY + kRowHeight * shown,
             "... and " + std::to_string(devices.size() - static_cast<std::size_t>(shown)) +
                 " more devices: tallylamp --availability " + month + " lists them all",
             kRowFont);
    return page;
}

} // namespace tally
