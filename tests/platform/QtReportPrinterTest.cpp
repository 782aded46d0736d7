/*
 * Prints a status report through QtReportPrinter set to PDF only and inspects the file with the
 * pdfinfo and pdftotext tools. The fixture fills an alert bench with three devices around a gap,
 * disk figures, a low-disk device and a fixed clock, then ends a cycle so the report has statuses
 * to show. The tests check title, page count, landscape size, heading and one row per device, that
 * a second print gets a numbered name, and that a missing folder is logged as a failure.
 */
#include "platform/linux/QtReportPrinter.h"

#include "alerts/StatusReport.h"
#include "fakes/AlertBench.h"
#include "fakes/CommandOutput.h"
#include "fakes/TemporaryFolder.h"
#include "support/ShellQuote.h"

#include <cstdio>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <regex>

namespace tally {
namespace {

using test::commandOutput;

using testing::ContainsRegex;
using testing::HasSubstr;

// Splits at each newline; a trailing newline adds no empty last line, but empty lines in the
// middle are kept, which the row check needs for the gap.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// The status report printed through the real printer service into a PDF,
// read back as text.
class PrintedReportTest : public testing::Test {
protected:
    test::TemporaryFolder folder;
    test::AlertBench bench;
    QtReportPrinter printer{QtReportPrinter::Target::PdfOnly};
    StatusReport report{{bench.devices,
                         bench.recorder.tiles,
                         bench.state,
                         [this] { return bench.dispatcher.failedDevicesForReports(); },
                         bench.clock,
                         bench.log,
                         printer,
                         {},
                         {}}};

    void SetUp() override {
        bench.devices.append(DeviceLine("Router,192.168.1.1,Yes,,,No,"));
        bench.devices.append(DeviceLine::gap());
        bench.devices.append(DeviceLine("Mail,mail.local,Yes,%>10,/srv,No,"));
        bench.devices.append(DeviceLine("Printer,10.0.0.9,Yes,,,No,"));
        bench.recorder.tiles.disks[0] = DiskFigures{"Router", "192.168.1.1", 0, 0};
        bench.recorder.tiles.disks[2] = DiskFigures{"Mail", "mail.local", 100000, 2000};
        bench.recorder.tiles.disks[3] = DiskFigures{"Printer", "10.0.0.9", 5000, 4000};
        bench.state.lowDiskNow = "Mail";
        bench.clock.now = {2026, 3, 2, 9, 5, 7, 1};
        report.setOutputFolder(folder.path().string() + "/");
        report.setSiteName("www.example.org");
        bench.settings.threshold = 6;
        // The report shows this ended cycle, whose names turn up as the Failed rows below, Mail
        // also as Disk Low.
        bench.endCycle("Router, Mail", "Mail"); // the menu report shows this cycle
    }

    std::string pdf(const std::string& name) const { return folder.pathOf(name); }
};

TEST_F(PrintedReportTest, PdfHoldsTheHeadingsRowsStatusesAndMarks) {
    report.printStatus();
    ASSERT_TRUE(std::filesystem::exists(pdf("Device Status Report.pdf")));
    EXPECT_EQ(bench.log.lines().back(),
              "09:05:07:> PRINTING: No printer, saved as " + pdf("Device Status Report.pdf") + ".");

    const std::string info =
        commandOutput("pdfinfo " + shellQuote(pdf("Device Status Report.pdf")));
    EXPECT_THAT(info, ContainsRegex("Title: +Device Status Report"));
    EXPECT_THAT(info, ContainsRegex("Pages: +1\n"));
    std::smatch size;
    ASSERT_TRUE(std::regex_search(info, size, std::regex("Page size: +([0-9.]+) x ([0-9.]+) pts")));
    // A page wider than it is tall, in points, is landscape.
    EXPECT_GT(std::stod(size[1]), std::stod(size[2])) << "landscape";

    const std::string text =
        commandOutput("pdftotext -layout " + shellQuote(pdf("Device Status Report.pdf")) + " -");
    EXPECT_THAT(text,
                ContainsRegex("TallyLamp v2.11 - Device Status Report +09:05:07 \\(2026-03-02\\)"));
    EXPECT_THAT(text, HasSubstr("www.example.org"));

    const std::vector<std::string> lines = linesOf(text);
    const auto heads = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return std::regex_search(line, std::regex("DEVICE +IP ADDRESS +DISK STATUS +PING STATUS"));
    });
    ASSERT_NE(heads, lines.end()) << text;
    // The rows follow, one line each; the gap is an empty line in its place.
    std::vector<std::string> rows;
    // Blank lines before the first row are skipped; after it every line counts, so the gap and the
    // empty line after the last device are kept, five lines in all.
    for (auto line = heads + 1; line != lines.end() && rows.size() < 5; ++line)
        if (!rows.empty() || !std::regex_match(*line, std::regex(" *")))
            rows.push_back(*line);
    ASSERT_EQ(rows.size(), 5u) << text;
    // The » mark sits on the rows of failed devices, and Router's zero disk figures read as
    // Unknown.
    EXPECT_THAT(rows[0], ContainsRegex("^ *» +Router +192\\.168\\.1\\.1 +Unknown +Failed *$"));
    EXPECT_THAT(rows[1], ContainsRegex("^ *$"));
    EXPECT_THAT(rows[2], ContainsRegex("^ *» +Mail +mail\\.local +Disk Low +Failed *$"));
    EXPECT_THAT(rows[3], ContainsRegex("^ *Printer +10\\.0\\.0\\.9 +OK +OK *$"));
    EXPECT_THAT(rows[4], ContainsRegex("^ *$"));
}

TEST_F(PrintedReportTest, ASecondReportDoesNotOverwriteTheFirst) {
    report.printStatus();
    // The second print finds the first file in place and saves under a name with 2 added, which
    // the log's last line then names.
    report.printStatus();
    EXPECT_TRUE(std::filesystem::exists(pdf("Device Status Report.pdf")));
    EXPECT_TRUE(std::filesystem::exists(pdf("Device Status Report 2.pdf")));
    EXPECT_THAT(bench.log.lines().back(), HasSubstr("Device Status Report 2.pdf"));
}

TEST_F(PrintedReportTest, UnwritableFolderIsReportedNotPrinted) {
    // The folder does not exist, so nothing is saved and the log records the failure instead.
    report.setOutputFolder(folder.path().string() + "/missing/folder/");
    report.printStatus();
    EXPECT_THAT(bench.log.lines().back(), HasSubstr("PRINTING: Failed, "));
}

} // namespace
} // namespace tally
