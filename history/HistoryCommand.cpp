/*
 * Carries out one history request. checkArguments turns the request into a time range, a format
 * and at most one error. run then opens the store and either hands the availability case to
 * availability or streams checks or outages into a HistoryOutput. Every message goes to the error
 * stream, so the output stream carries only what HistoryOutput writes.
 */
#include "history/HistoryCommand.h"

#include "history/AvailabilityReport.h"
#include "history/CalendarTime.h"
#include "history/HistoryOutput.h"
#include "history/HistorySource.h"
#include "platform/ReportPrinter.h"

#include <ostream>

namespace tally {

namespace {

// An empty error means the arguments hold; each check assigns rather than appends, so only the
// last problem found is reported.
struct Checked {
    HistoryRange range;
    HistoryFormat format = HistoryFormat::Csv;
    std::string error;
};

// No text means no bound. daysLater 1 turns an inclusive --until day D into the exclusive local
// midnight that starts day D+1.
std::optional<std::int64_t> dayStart(const std::optional<std::string>& text, int daysLater,
                                     const UtcOffsets& zone, const char* option,
                                     std::string& error) {
    if (!text)
        return std::nullopt;
    const auto date = CalendarTime::parseDate(*text);
    if (!date) {
        error = std::string(option) + " needs a date as YYYY-MM-DD, not \"" + *text + "\"";
        return std::nullopt;
    }
    // Going through civilFromDays rolls a month's last day over to the next month before
    // localMidnight sees the date.
    const std::int64_t days = CalendarTime::daysFromCivil(*date) + daysLater;
    return CalendarTime::localMidnight(CalendarTime::civilFromDays(days), zone);
}

Checked checkArguments(const HistoryRequest& request, const HistoryCommand::Links& links) {
    Checked checked;
    checked.range.device = request.device;
    if (request.device && request.device->empty())
        checked.error = "--device needs a device name";
    if (request.format && *request.format == "json")
        checked.format = HistoryFormat::Json;
    else if (request.format && *request.format != "csv")
        checked.error = "--format is csv or json, not \"" + *request.format + "\"";
    if (request.kind == HistoryRequest::Kind::Availability) {
        const auto month = CalendarTime::parseMonth(request.month);
        if (!month) {
            checked.error =
                "--availability needs a month as YYYY-MM, not \"" + request.month + "\"";
            return checked;
        }
        // From the local midnight of the month's first day to that of the next month's first day;
        // --since and --until are not looked at.
        checked.range.from = CalendarTime::localMidnight(*month, links.zone);
        checked.range.to = CalendarTime::localMidnight(CalendarTime::nextMonth(*month), links.zone);
        return checked;
    }
    const auto since = dayStart(request.since, 0, links.zone, "--since", checked.error);
    const auto until = dayStart(request.until, 1, links.zone, "--until", checked.error);
    checked.range.from = since.value_or(0);
    // Without bounds the range starts at 0 and ends just past now, so a check made at now still
    // falls inside the exclusive end.
    checked.range.to = until.value_or(links.now + 1);
    // Compared only when both dates parsed and no error was set, since a date that failed to parse
    // leaves its bound at the default.
    if (checked.error.empty() && since && until && *since >= *until)
        checked.error = "--since " + *request.since + " is after --until " + *request.until;
    return checked;
}

int availability(const HistoryRequest& request, const HistoryCommand::Links& links,
                 HistorySource& store, const Checked& checked) {
    std::vector<DeviceUptimeFigures> uptime;
    std::vector<OutageRecord> outages;
    std::string error;
    if (!store.readUptime(checked.range, uptime, error) ||
        !store.readOutages(checked.range, outages, error)) {
        links.errors << "tallylamp: the history cannot be read: " << error << "\n";
        return HistoryCommand::kStoreUnreadable;
    }
    const auto devices = AvailabilityReport::devices(uptime, outages, checked.range.from,
                                                     checked.range.to, links.now);
    if (request.pdfFile) {
        // A missing printer function, or one that returns null, is reported as a failed write.
        ReportPrinter* printer = links.printer ? links.printer() : nullptr;
        const auto outcome =
            printer == nullptr ? ReportPrinter::Outcome{ReportPrinter::Destination::NotPrinted,
                                                        "printing is not available"}
                               : printer->print(
                                     AvailabilityReport::kJobTitle,
                                     [&](int width, int height) {
                                         return AvailabilityReport::layout(
                                             devices, request.month, links.siteName, width, height);
                                     },
                                     *request.pdfFile);
        // Any destination other than the PDF file counts as failure and exits with kBadArgument.
        if (outcome.destination != ReportPrinter::Destination::PdfFile) {
            links.errors << "tallylamp: " << *request.pdfFile
                         << " could not be written: " << outcome.where << "\n";
            return HistoryCommand::kBadArgument;
        }
        links.errors << "tallylamp: availability of " << request.month << " written to "
                     << outcome.where << "\n";
        return HistoryCommand::kDone;
    }
    HistoryOutput output(links.out, checked.format, links.zone, HistoryOutput::kAvailabilityHeader);
    for (const DeviceAvailability& device : devices)
        output.availability(device);
    output.finish();
    return HistoryCommand::kDone;
}

} // namespace

int HistoryCommand::run(const HistoryRequest& request, const Links& links) {
    // Arguments are checked before the store is opened, so a bad argument exits without touching
    // the store.
    const Checked checked = checkArguments(request, links);
    if (!checked.error.empty()) {
        links.errors << "tallylamp: " << checked.error << "\n";
        return kBadArgument;
    }
    std::string error;
    const std::unique_ptr<HistorySource> store = links.openStore(error);
    if (!store) {
        links.errors << "tallylamp: the history cannot be read: " << error << "\n";
        return kStoreUnreadable;
    }
    if (request.kind == HistoryRequest::Kind::Availability)
        return availability(request, links, *store, checked);

    const bool checks = request.kind == HistoryRequest::Kind::Checks;
    HistoryOutput output(links.out, checked.format, links.zone,
                         checks ? HistoryOutput::kChecksHeader : HistoryOutput::kOutagesHeader);
    bool read = true;
    if (checks) {
        // Checks stream from the store straight into output as its HistoryVisitor; outages are
        // collected first and written with now, so open ones get a duration.
        read = store->readChecks(checked.range, output, error);
    } else {
        std::vector<OutageRecord> outages;
        read = store->readOutages(checked.range, outages, error);
        for (const OutageRecord& outage : outages)
            output.outage(outage, links.now);
    }
    // finish runs before a read failure is reported, so rows already read are written and a JSON
    // array is closed.
    output.finish();
    if (!read) {
        links.errors << "tallylamp: the history cannot be read: " << error << "\n";
        return kStoreUnreadable;
    }
    return kDone;
}

} // namespace tally
