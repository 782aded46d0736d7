/*
 * Tests StatusReport. rows() turns the device list, the tiles' disk figures and the low and failed
 * marks, plus optional quiet state, into Row values. layout() places headings, rows, marks and
 * rule lines on a page of a given size in device pixels. printStatus() logs, waits for the check
 * cycle, prints through a ReportPrinter, logs where the output went and then pumps events.
 * ReportBench routes every one of these steps into one ordered recorder list. The failed marks
 * come from an AlertDispatcher through a callback, so a test can choose which dispatcher's view
 * the report prints.
 */
#include "alerts/StatusReport.h"

#include "fakes/AlertBench.h"
#include "platform/ReportPrinter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tally {
namespace {

using Row = StatusReport::Row;
using testing::ElementsAre;

// Lays the page out on a page of the given size, as a printer would, and
// answers with the destination the test chose.
class CapturingPrinter : public ReportPrinter {
public:
    // calls_ refers to the bench recorder's list, so printer calls interleave in order with log
    // lines and waits.
    explicit CapturingPrinter(std::vector<std::string>& calls) : calls_(calls) {}
    // The default outcome is a saved PDF, the only destination after which printStatus logs a
    // path.
    Outcome answer{Destination::PdfFile, "/data/Device Status Report.pdf"};
    PrintedPage page;

    Outcome print(const std::string& jobTitle, const Layout& layout,
                  const std::string& pdfPath) override {
        calls_.push_back("printer " + jobTitle + " -> " + pdfPath);
        // Lays out at 6600 by 5100, the size the layout tests use, so pingStatusOf can find cells
        // at the same coordinates; the last page is kept.
        page = layout(6600, 5100);
        return answer;
    }

private:
    std::vector<std::string>& calls_;
};

struct ReportBench : test::AlertBench {
    // The lambda below reads this pointer at each call, so a test can point the report at another
    // dispatcher after construction.
    AlertDispatcher* failedListSource = &dispatcher;
    CapturingPrinter printer{recorder.calls};
    // The printer and the failed-list source are declared above the report, so they exist before
    // it; waiting and event pumping are recorded as strings.
    StatusReport report{{devices, recorder.tiles, state,
                         [this] { return failedListSource->failedDevicesForReports(); }, clock, log,
                         printer, [this] { recorder.calls.push_back("wait while checking"); },
                         [this] { recorder.calls.push_back("events"); }}};

    // Index 1 is a gap. Tile figures exist for indices 0, 2 and 3, with Router's all zero, and PC2
    // at index 4 has none.
    ReportBench() {
        devices.append(DeviceLine("Router,192.168.1.1,Yes,,,No,"));
        devices.append(DeviceLine::gap());
        devices.append(DeviceLine("Mail,mail,Yes,%>10,/srv,No,"));
        devices.append(DeviceLine("PC,10.0.0.5,Yes,,,No,"));
        devices.append(DeviceLine("PC2,10.0.0.6,Yes,,,No,"));
        recorder.tiles.disks[0] = DiskFigures{"Router", "192.168.1.1", 0, 0};
        recorder.tiles.disks[2] = DiskFigures{"Mail", "mail", 100000, 2000};
        recorder.tiles.disks[3] = DiskFigures{"PC", "10.0.0.5", 5000, 4000};
        // The PDF path is this folder joined with "Device Status Report.pdf".
        report.setOutputFolder("/data/");
    }

    // Rows as a report would build them from the bench dispatcher's failed marks.
    std::vector<Row> currentRows() {
        return StatusReport::rows(devices, recorder.tiles, state.lowDiskDevices,
                                  dispatcher.failedDevicesForReports());
    }
};

// A low mark gives "Disk Low" even without figures (PC2). An unmarked device with figures gives
// "OK" (PC), but Router's zero figures give "Unknown". The gap row holds " ", " " and empty
// statuses with its gap flag set.
TEST(StatusReportTest, RowsGiveEachDeviceItsDiskAndPingStatus) {
    ReportBench bench;
    const auto rows =
        StatusReport::rows(bench.devices, bench.recorder.tiles, bench.marksOf("Mail, PC2"),
                           bench.marksOf("Router, Mail, PC2"));
    EXPECT_THAT(rows, ElementsAre(Row{"Router", "192.168.1.1", "Unknown", "Failed", false},
                                  Row{" ", " ", "", "", true},
                                  Row{"Mail", "mail", "Disk Low", "Failed", false},
                                  // PC answered and has room, whatever PC2 does.
                                  Row{"PC", "10.0.0.5", "OK", "OK", false},
                                  Row{"PC2", "10.0.0.6", "Disk Low", "Failed", false}));
}

// Failed devices that raise no alert are no answering devices: each shows
// why it is quiet; one failing with an alert shows nothing more.
TEST(StatusReportTest, QuietFailedDevicesShowWhyTheyRaiseNoAlert) {
    // Mail, quiet and behind Router, shows "Unreachable" with a note. PC, acknowledged, stays
    // "Failed" with the acknowledgement as its note, and PC2, quiet with neither, is "in
    // maintenance". Router is acknowledged too but not in quietFailed, so it gets no note.
    ReportBench bench;
    AlertState quiet;
    quiet.quietFailed = {"Mail", "PC", "PC2"};
    quiet.unreachable = {{"Mail", "Router"}};
    quiet.acknowledged = {{"PC", "2026-12-14 09:05"}, {"Router", "2026-12-14 09:00"}};
    const auto rows = StatusReport::rows(bench.devices, bench.recorder.tiles, bench.marksOf(""),
                                         bench.marksOf("Router"), &quiet);
    EXPECT_THAT(
        rows,
        ElementsAre(Row{"Router", "192.168.1.1", "Unknown", "Failed", false},
                    Row{" ", " ", "", "", true},
                    Row{"Mail", "mail", "OK", "Unreachable", false, "behind Router"},
                    Row{"PC", "10.0.0.5", "OK", "Failed", false, "acknowledged 2026-12-14 09:05"},
                    Row{"PC2", "10.0.0.6", "Unknown", "Failed", false, "in maintenance"}));
}

// The note sits at x 2300 in the row. The behind line starts at x 200, 140 below the last row (650
// to 790). The five texts checked are the Cam row, just before that line.
TEST(StatusReportTest, NotesAndBehindLinesArePrintedBesideAndBelowTheRows) {
    const std::vector<Row> rows = {
        {"Router", "192.168.1.1", "OK", "Failed", false},
        {"Cam", "10.0.0.9", "OK", "Unreachable", false, "behind Router"},
    };
    const PrintedPage page = StatusReport::layout(rows, "stamp", "site", 6600, 5100,
                                                  {"1 device(s) behind Router unreachable."});
    const PageFont row{"Arial", 8, false};
    const std::vector<PageText> last(page.texts.end() - 6, page.texts.end() - 1);
    // No mark for an unreachable device: the failed one is marked.
    EXPECT_THAT(last,
                ElementsAre(PageText{200, 650, "Cam", row}, PageText{700, 650, "10.0.0.9", row},
                            PageText{1200, 650, "OK", row}, PageText{1700, 650, "Unreachable", row},
                            PageText{2300, 650, "behind Router", row}));
    EXPECT_EQ(page.texts.back(),
              (PageText{200, 790, "1 device(s) behind Router unreachable.", row}));
}

// Headings sit at y 480, the first row at 580 and each further row 70 lower. A "»" mark at x 150,
// 3 above the row, follows each Failed or Disk Low cell. The gap prints only its two spaces, and
// the lines are three double rules.
TEST(StatusReportTest, PageHasItsHeadingsRowsAndMarksInDevicePixels) {
    const std::vector<Row> rows = {
        {"Router", "192.168.1.1", "OK", "Failed", false},
        {" ", " ", "", "", true},
        {"Mail", "mail", "Disk Low", "Failed", false},
    };
    const PrintedPage page =
        StatusReport::layout(rows, "     09:05:00 (2026-03-02)", "site", 6600, 5100);
    const PageFont heading{"Arial", 8, true};
    const PageFont row{"Arial", 8, false};
    const std::string mark = "\xC2\xBB"; // "»"
    EXPECT_THAT(page.texts,
                ElementsAre(PageText{6180, 4922, "site", {}},
                            PageText{120, 201, "TallyLamp v2.11 - Device Status Report", heading},
                            PageText{6180, 201, "     09:05:00 (2026-03-02)", heading},
                            PageText{200, 480, "DEVICE", heading},
                            PageText{700, 480, "IP ADDRESS", heading},
                            PageText{1200, 480, "DISK STATUS", heading},
                            PageText{1700, 480, "PING STATUS", heading},
                            PageText{200, 580, "Router", row},
                            PageText{700, 580, "192.168.1.1", row}, PageText{1200, 580, "OK", row},
                            PageText{1700, 580, "Failed", row}, PageText{150, 577, mark, row},
                            PageText{200, 650, " ", row}, PageText{700, 650, " ", row},
                            PageText{200, 720, "Mail", row}, PageText{700, 720, "mail", row},
                            PageText{1200, 720, "Disk Low", row}, PageText{150, 717, mark, row},
                            PageText{1700, 720, "Failed", row}, PageText{150, 717, mark, row}));
    EXPECT_THAT(page.lines,
                ElementsAre(PageLine{100, 4919, 6600, 4919}, PageLine{100, 4915, 6600, 4915},
                            PageLine{100, 181, 6600, 181}, PageLine{100, 185, 6600, 185},
                            PageLine{100, 256, 6600, 256}, PageLine{100, 260, 6600, 260}));
}

// Five leading spaces, then zero-padded time and the date in brackets.
TEST(StatusReportTest, TimeStampIsTheTimeOfDayAndTheDate) {
    LocalTime now;
    now.year = 2026;
    now.month = 3;
    now.day = 2;
    now.hour = 9;
    now.minute = 5;
    now.second = 7;
    EXPECT_EQ(StatusReport::timeStamp(now), "     09:05:07 (2026-03-02)");
}

// The log comes first, then the wait for checking, the print, the outcome and finally events. A
// real printer adds no outcome line, leaving four entries, and NotPrinted logs "Failed," with the
// printer's reason.
TEST(StatusReportTest, PrintingLogsWaitsForTheCycleAndSaysWhereThePdfWent) {
    ReportBench bench;
    bench.recorder.calls.clear();
    bench.report.printStatus();
    EXPECT_THAT(bench.recorder.calls,
                ElementsAre("log PRINTING: Device Status.", "wait while checking",
                            "printer Device Status Report -> /data/Device Status Report.pdf",
                            "log PRINTING: No printer, saved as /data/Device Status Report.pdf.",
                            "events"));

    bench.recorder.calls.clear();
    bench.printer.answer = {ReportPrinter::Destination::Printer, "office"};
    bench.report.printStatus();
    EXPECT_EQ(bench.recorder.calls.size(), 4u) << "nothing more is logged for a real printer";

    bench.printer.answer = {ReportPrinter::Destination::NotPrinted, "no paper"};
    bench.report.printStatus();
    EXPECT_EQ(bench.recorder.calls.back(), "events");
    EXPECT_EQ(bench.recorder.calls.at(bench.recorder.calls.size() - 2),
              "log PRINTING: Failed, no paper.");
}

// Finds the ping-status cell of a row: x 1700, y 580 + 70 per row, or "(none)".
std::string pingStatusOf(const PrintedPage& page, int row) {
    for (const PageText& text : page.texts)
        if (text.x == 1700 && text.y == 580 + 70 * row)
            return text.text;
    return "(none)";
}

// After the pass has emptied failedNow, the menu report still shows the failures of the last
// completed cycle (rows 0 and 4 failed, PC at 3 OK). An empty next cycle clears them.
TEST(StatusReportTest, MenuReportBetweenCyclesShowsTheLastCompletedCycle) {
    ReportBench bench;
    bench.settings.threshold = 6;
    bench.endCycle("PC2, Router", "");
    bench.report.printStatus(); // from the menu, after the pass emptied failedNow
    EXPECT_EQ(pingStatusOf(bench.printer.page, 0), "Failed");
    EXPECT_EQ(pingStatusOf(bench.printer.page, 3), "OK");
    EXPECT_EQ(pingStatusOf(bench.printer.page, 4), "Failed");

    bench.endCycle("", "");
    bench.report.printStatus();
    EXPECT_EQ(pingStatusOf(bench.printer.page, 0), "OK");
}

// This dispatcher shares the bench's state and report and becomes the report's failed-list source.
// With threshold 1 and printDeviceFail it prints during handleChecksComplete, and the page must
// show Mail failed even though failedNow is empty once the pass ends.
TEST(StatusReportTest, AlertPassReportSeesTheCycleBeingHandled) {
    ReportBench bench;
    AlertDispatcher printing{bench.state,
                             bench.settings,
                             {bench.recorder.tiles, bench.recorder.ui, bench.log,
                              bench.recorder.sound, bench.recorder.programs, bench.report,
                              bench.recorder.notifier, bench.recorder.ui, bench.reboots,
                              bench.clock}};
    bench.failedListSource = &printing;
    bench.settings.threshold = 1;
    bench.settings.printDeviceFail = true;
    bench.state.failedNow = "Mail";
    bench.state.failedDevices.mark(2, "Mail");
    printing.handleChecksComplete();
    EXPECT_EQ(pingStatusOf(bench.printer.page, 2), "Failed");
    EXPECT_EQ(pingStatusOf(bench.printer.page, 0), "OK");
    EXPECT_EQ(bench.state.failedNow, "");
}

} // namespace
} // namespace tally
