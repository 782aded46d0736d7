/*
 * Builds and prints the one-page status report. printStatus gathers rows from the device list,
 * tiles and alert state, and adds the behind lines and a time stamp. It then hands layout to the
 * printer as a callback that receives the page size, and the printer's outcome decides what is
 * logged. rows, timeStamp and layout are static, so the page can be built without printing.
 */
#include "alerts/StatusReport.h"

#include "core/AlertState.h"
#include "core/DeviceList.h"
#include "core/EventLog.h"
#include "core/TileBoard.h"
#include "platform/ReportPageLayout.h"
#include "platform/ReportPrinter.h"
#include "support/TimeText.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace tally {

namespace {

using namespace ReportPageLayout;

// These are the left edges of the columns and of the mark, in the page's device pixels.
constexpr int kNameX = 200;
constexpr int kHostX = 700;
constexpr int kDiskX = 1200;
constexpr int kPingX = 1700;
constexpr int kNoteX = 2300;
constexpr int kMarkX = 150;

std::string diskStatus(bool low, std::int64_t freeBytes) {
    if (low)
        return "Disk Low";
    // A share not found leaves 0 free (as does no check yet).
    return freeBytes == 0 ? "Unknown" : "OK";
}

// The ping column and note of a failed device that raises no alert.
void readQuiet(const AlertState& state, StatusReport::Row& row) {
    // Only devices that the alert state lists as quiet failures are changed; the others keep "OK".
    // The cause map wins over the acknowledgement map, and a device in neither gets the
    // maintenance note.
    if (!state.quietFailed.contains(row.name))
        return;
    row.ping = "Failed";
    if (const auto cause = state.unreachable.find(row.name); cause != state.unreachable.end()) {
        row.ping = "Unreachable";
        row.note = "behind " + cause->second;
    } else if (const auto when = state.acknowledged.find(row.name);
               when != state.acknowledged.end()) {
        row.note = "acknowledged " + when->second;
    } else {
        row.note = "in maintenance";
    }
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A trailing newline yields no empty last line, and empty text yields no lines. "a\n\nb" gives
    // a, an empty line, then b.
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

void StatusReport::printStatus() {
    links_.log.addToLog("PRINTING: Device Status");
    if (links_.waitWhileChecking)
        links_.waitWhileChecking();

    // Without a failedDevices callback, the report uses the alert state's own failed marks.
    const DeviceMarks failed =
        links_.failedDevices ? links_.failedDevices() : links_.state.failedDevices;
    const std::vector<Row> reportRows =
        rows(links_.devices, links_.tiles, links_.state.lowDiskDevices, failed, &links_.state);
    const std::vector<std::string> notes =
        links_.behindLines ? linesOf(links_.behindLines()) : std::vector<std::string>{};
    const std::string stamp = timeStamp(links_.clock.localNow());
    const std::string site = siteName_;
    // The layout callback gets the page's width and height from the printer. The PDF path joins
    // the output folder and the file name directly, so the folder needs its trailing slash.
    const ReportPrinter::Outcome outcome = links_.printer.print(
        kJobTitle,
        [&](int width, int height) {
            return layout(reportRows, stamp, site, width, height, notes);
        },
        outputFolder_ + kPdfFileName);

    // A real printer is logged only by the opening line; a PDF or a failure adds a line naming
    // where it went.
    switch (outcome.destination) {
    case ReportPrinter::Destination::Printer:
        break;
    case ReportPrinter::Destination::PdfFile:
        links_.log.addToLog("PRINTING: No printer, saved as " + outcome.where);
        break;
    case ReportPrinter::Destination::NotPrinted:
        links_.log.addToLog("PRINTING: Failed, " + outcome.where, EventPriority::kFailure);
        break;
    }
    if (links_.processEvents)
        links_.processEvents();
}

std::vector<StatusReport::Row> StatusReport::rows(const DeviceList& devices, const TileBoard& tiles,
                                                  const DeviceMarks& lowDisk,
                                                  const DeviceMarks& failed,
                                                  const AlertState* quiet) {
    std::vector<Row> result;
    const std::size_t count = devices.monitoredCount();
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const DeviceLine& device = devices.at(i);
        Row row;
        row.name = device.name();
        row.host = device.host();
        // A name of one space marks a spacer row, which gets no disk or ping status.
        row.gap = row.name == " ";
        if (!row.gap) {
            row.disk = diskStatus(lowDisk.marked(i, row.name),
                                  tiles.diskFigures(static_cast<int>(i)).freeBytes);
            row.ping = failed.marked(i, row.name) ? "Failed" : "OK";
            // Quiet causes replace only an "OK" ping; a device marked failed here stays "Failed"
            // with no note.
            if (quiet && row.ping == "OK")
                readQuiet(*quiet, row);
        }
        result.push_back(std::move(row));
    }
    return result;
}

std::string StatusReport::timeStamp(const LocalTime& now) {
    // Sixteen bytes hold "yyyy-mm-dd" and its terminator for four-digit years.
    std::array<char, 16> date{};
    std::snprintf(date.data(), date.size(), "%04d-%02d-%02d", now.year, now.month, now.day);
    return "     " + timeOfDayText(now) + " (" + date.data() + ")";
}

PrintedPage StatusReport::layout(const std::vector<Row>& rows, const std::string& timeStamp,
                                 const std::string& siteName, int width, int height,
                                 const std::vector<std::string>& notes) {
    PrintedPage page;
    // rule draws a horizontal line from kLeft across to the page width at height y.
    auto rule = [&](int y) { page.lines.push_back({kLeft, y, width, y}); };
    auto text = [&](int x, int y, const std::string& value, const PageFont& font) {
        page.texts.push_back({x, y, value, font});
    };

    addFrame(page, siteName, kHeading, width, height);
    text(width - kRightTextInset, 201, timeStamp, kHeadingFont);
    rule(256);
    rule(260);

    text(kNameX, kColumnHeadY, "DEVICE", kHeadingFont);
    text(kHostX, kColumnHeadY, "IP ADDRESS", kHeadingFont);
    text(kDiskX, kColumnHeadY, "DISK STATUS", kHeadingFont);
    text(kPingX, kColumnHeadY, "PING STATUS", kHeadingFont);

    // Row i stays at its place whatever comes before it: a gap is an empty row.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const int y = kFirstRowY + kRowHeight * static_cast<int>(i);
        text(kNameX, y, row.name, kRowFont);
        text(kHostX, y, row.host, kRowFont);
        if (row.gap)
            continue;
        text(kDiskX, y, row.disk, kRowFont);
        if (row.disk == "Disk Low")
            text(kMarkX, y - 3, kMark, kRowFont);
        text(kPingX, y, row.ping, kRowFont);
        if (row.ping == "Failed")
            text(kMarkX, y - 3, kMark, kRowFont);
        if (!row.note.empty())
            text(kNoteX, y, row.note, kRowFont);
    }
    // Below the rows, after one left empty.
    for (std::size_t i = 0; i < notes.size(); ++i)
        text(kNameX, kFirstRowY + kRowHeight * static_cast<int>(rows.size() + 1 + i), notes[i],
             kRowFont);
    return page;
}

} // namespace tally
