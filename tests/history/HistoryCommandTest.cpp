/*
 * Runs HistoryCommand::run through Links that open a scripted store, fix the zone at +01:00 and
 * the clock at kNow, capture the output and error streams, and hand out a printer that only
 * records the page. Tests cover bad arguments, which end before the store opens, and a store that
 * fails to open or to read, which ends with kStoreUnreadable. Others cover checks and outages as
 * CSV and JSON, a month's availability, and the printed page. Each store pushes the ranges it is
 * asked for into a shared vector, so a test still sees them after the command has dropped the
 * store.
 */
#include "history/HistoryCommand.h"

#include "history/AvailabilityReport.h"
#include "history/HistorySource.h"
#include "history/HistoryTiers.h"
#include "history/UtcOffsets.h"
#include "platform/ReportPrinter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

namespace tally {
namespace {

using ::testing::HasSubstr;

constexpr std::int64_t kDecember = 1'796'083'200; // 2026-12-01T00:00:00Z
// 2026-12-21T00:00Z, which is 01:00 in the test zone.
constexpr std::int64_t kNow = kDecember + 20 * HistoryTiers::kDay;

// A store with an hour summary, two checks and two outages.
class ScriptedSource : public HistorySource {
public:
    // Records the range, then feeds the same summary and two checks whatever the range. A set
    // failure is reported only after they were visited.
    bool readChecks(const HistoryRange& range, HistoryVisitor& visitor,
                    std::string& error) override {
        ranges->push_back(range);
        // The CSV prints round trips divided by 1000 with three decimals: 2500 becomes 2.500, and
        // 412 below becomes 0.412.
        PeriodSummary hour{.start = kDecember,
                           .lengthSeconds = HistoryTiers::kHour,
                           .device = "mail",
                           .host = "https://mail.lan/",
                           .checks = 120,
                           .failures = 2,
                           .sent = 120,
                           .lost = 2,
                           .roundTrips = RoundTrips{1000, 2500, 9000},
                           .answered = 118,
                           .secondsChecked = 3600,
                           .secondsUp = 3540};
        visitor.summary(hour);
        // No round trips, so the three rtt columns stay empty. The reason's comma and quotes
        // exercise CSV quoting.
        visitor.check({.time = kNow - 60,
                       .device = "mail",
                       .host = "https://mail.lan/",
                       .verdict = Verdict::Failed,
                       .reason = "HTTP 502, \"Bad Gateway\"",
                       .sent = 1,
                       .lost = 1,
                       .roundTrips = std::nullopt,
                       .intervalSeconds = 30});
        visitor.check({.time = kNow - 30,
                       .device = "mail",
                       .host = "https://mail.lan/",
                       .verdict = Verdict::Up,
                       .reason = "",
                       .sent = 1,
                       .lost = 0,
                       .roundTrips = RoundTrips{412, 412, 412},
                       .intervalSeconds = 30});
        error = failure;
        return failure.empty();
    }
    // One outage from two hours before kDecember to ten minutes after it. One still open since an
    // hour before kNow, acknowledged half an hour later.
    bool readOutages(const HistoryRange& range, std::vector<OutageRecord>& outages,
                     std::string&) override {
        ranges->push_back(range);
        // One from November into December, one still open and acknowledged.
        outages.push_back(
            {"mail", "https://mail.lan/", kDecember - 7200, kDecember + 600, "HTTP 502"});
        outages.push_back(
            {"nas", "198.18.0.2", kNow - 3600, std::nullopt, "timed out", kNow - 1800});
        return true;
    }
    bool readUptime(const HistoryRange& range, std::vector<DeviceUptimeFigures>& figures,
                    std::string&) override {
        ranges->push_back(range);
        // uptime_percent matches the ratio of the two figures: 999,400 of 1,000,000 gives 99.94.
        figures.push_back({"mail", "https://mail.lan/", {1'000'000, 999'400}});
        figures.push_back({"nas", "198.18.0.2", {1'000'000, 996'400}});
        return true;
    }

    std::shared_ptr<std::vector<HistoryRange>> ranges;
    std::string failure;
};

class CapturingPrinter : public ReportPrinter {
public:
    // Lays the page out at 6600 by 5100 and reports it written to the requested PDF path.
    Outcome print(const std::string&, const Layout& layout, const std::string& pdfPath) override {
        page = layout(6600, 5100);
        return {Destination::PdfFile, pdfPath};
    }
    PrintedPage page;
};

struct RunResult {
    int exitCode = 0;
    std::string out;
    std::string errors;
    bool opened = false;
};

class HistoryCommandTest : public ::testing::Test {
protected:
    // opened shows whether the command asked for the store at all. With storeOpens false, the open
    // gives a null pointer and an error text.
    RunResult run(const HistoryRequest& request, bool storeOpens = true) {
        std::ostringstream out;
        std::ostringstream errors;
        RunResult result;
        const HistoryCommand::Links links{
            .openStore = [&](std::string& error) -> std::unique_ptr<HistorySource> {
                result.opened = true;
                if (!storeOpens) {
                    error = "unable to open database file";
                    return nullptr;
                }
                auto source = std::make_unique<ScriptedSource>();
                // Each store gets the fixture's current failure and the shared range list.
                source->failure = failure;
                source->ranges = ranges;
                return source;
            },
            .zone = zone,
            .now = kNow,
            .out = out,
            .errors = errors,
            .printer = [this]() -> ReportPrinter* { return &printer; },
            .siteName = "www.example.test"};
        result.exitCode = HistoryCommand::run(request, links);
        result.out = out.str();
        result.errors = errors.str();
        return result;
    }

    // With +01:00 fixed, local midnight of a date is 23:00Z the day before.
    FixedUtcOffset zone{3600};
    CapturingPrinter printer;
    // What each store opened was asked for.
    std::shared_ptr<std::vector<HistoryRange>> ranges =
        std::make_shared<std::vector<HistoryRange>>();
    std::string failure;
};

// Each bad argument must end with kBadArgument and its reason on errors, with nothing on out and
// the store never opened.
TEST_F(HistoryCommandTest, BadArgumentsEndWithOneAndTheReasonBeforeTheStoreIsOpened) {
    using Kind = HistoryRequest::Kind;
    struct Case {
        HistoryRequest request;
        const char* reason;
    };
    const Case cases[] = {
        {{.kind = Kind::Checks, .since = "2026-13-01"}, "--since needs a date as YYYY-MM-DD"},
        {{.kind = Kind::Checks, .until = "yesterday"}, "--until needs a date"},
        {{.kind = Kind::Checks, .since = "2026-12-10", .until = "2026-12-09"},
         "--since 2026-12-10 is after --until 2026-12-09"},
        {{.kind = Kind::Outages, .format = "xml"}, "--format is csv or json"},
        {{.kind = Kind::Outages, .device = ""}, "--device needs a device name"},
        {{.kind = Kind::Availability, .month = "2026-12-01"}, "--availability needs a month"},
    };
    for (const Case& test : cases) {
        const RunResult result = run(test.request);
        EXPECT_EQ(result.exitCode, HistoryCommand::kBadArgument) << test.reason;
        EXPECT_THAT(result.errors, HasSubstr(test.reason));
        EXPECT_FALSE(result.opened);
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(HistoryCommandTest, AStoreThatCannotBeReadEndsWith74) {
    const RunResult closed = run({.kind = HistoryRequest::Kind::Checks}, false);
    EXPECT_EQ(closed.exitCode, HistoryCommand::kStoreUnreadable);
    EXPECT_THAT(closed.errors, HasSubstr("unable to open database file"));

    // The store opens but reading fails after data was already visited; the exit code is the same.
    failure = "database disk image is malformed";
    const RunResult broken = run({.kind = HistoryRequest::Kind::Checks});
    EXPECT_EQ(broken.exitCode, HistoryCommand::kStoreUnreadable);
    EXPECT_THAT(broken.errors, HasSubstr("malformed"));
}

TEST_F(HistoryCommandTest, ChecksPrintAsCsvWithSummariesWhereChecksAreGone) {
    const RunResult result = run({.kind = HistoryRequest::Kind::Checks,
                                  .since = "2026-12-01",
                                  .until = "2026-12-21",
                                  .device = "mail"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    // The summary row comes first at its start time, then the raw checks, all in local time with
    // the offset.
    EXPECT_EQ(result.out,
              "time,device,host,verdict,reason,sent,lost,rtt_min_ms,rtt_avg_ms,rtt_max_ms\n"
              "2026-12-01T01:00:00+01:00,mail,https://mail.lan/,failed,\"hourly summary: 120 "
              "checks, 2 failed, 3540 s up of 3600 s checked\",120,2,1.000,2.500,9.000\n"
              "2026-12-21T00:59:00+01:00,mail,https://mail.lan/,failed,\"HTTP 502, "
              "\"\"Bad Gateway\"\"\",1,1,,,\n"
              "2026-12-21T00:59:30+01:00,mail,https://mail.lan/,up,,1,0,0.412,0.412,0.412\n");
    // The days are local days, the last one whole.
    ASSERT_EQ(ranges->size(), 1U);
    const HistoryRange& range = ranges->at(0);
    // --since 2026-12-01 starts at local midnight, kDecember - 3600.
    EXPECT_EQ(range.from, kDecember - 3600);
    // --until 2026-12-21 includes that whole local day, so the range ends at the next local
    // midnight: kDecember plus 21 days, less an hour.
    EXPECT_EQ(range.to, kDecember + 21 * HistoryTiers::kDay - 3600);
    EXPECT_EQ(range.device, "mail");
}

TEST_F(HistoryCommandTest, JsonIsOneArrayOfObjects) {
    const RunResult result = run({.kind = HistoryRequest::Kind::Outages, .format = "json"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    // A missing end or acknowledgement is null. The first outage lasts 7200 + 600 = 7800 s, and
    // the open one 3600 s up to kNow.
    EXPECT_EQ(result.out,
              "[\n"
              "{\"device\":\"mail\",\"host\":\"https://mail.lan/\",\"start\":\"2026-11-30T23:00:00+"
              "01:00\",\"end\":\"2026-12-01T01:10:00+01:00\",\"duration_s\":7800,\"reason\":"
              "\"HTTP 502\",\"acknowledged\":null},\n"
              "{\"device\":\"nas\",\"host\":\"198.18.0.2\",\"start\":\"2026-12-21T00:00:00+01:00\","
              "\"end\":null,\"duration_s\":3600,\"reason\":\"timed out\",\"acknowledged\":"
              "\"2026-12-21T00:30:00+01:00\"}\n"
              "]\n");
}

TEST_F(HistoryCommandTest, OutagesPrintWithAnOpenOneLastingUntilNow) {
    const RunResult result = run({.kind = HistoryRequest::Kind::Outages});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    // In CSV, an outage that is not acknowledged or not ended leaves that column empty.
    EXPECT_THAT(result.out, HasSubstr("device,host,start,end,duration_s,reason,acknowledged\n"));
    EXPECT_THAT(result.out, HasSubstr("mail,https://mail.lan/,2026-11-30T23:00:00+01:00,"
                                      "2026-12-01T01:10:00+01:00,7800,HTTP 502,\n"));
    EXPECT_THAT(result.out, HasSubstr("nas,198.18.0.2,2026-12-21T00:00:00+01:00,,3600,timed out,"
                                      "2026-12-21T00:30:00+01:00\n"));
}

TEST_F(HistoryCommandTest, AvailabilityCountsTheMonthsPartOfEachOutage) {
    // mail's outage counts from the month's start at kDecember - 3600 to kDecember + 600, which is
    // 4200 s. nas's open outage counts its 3600 s up to now.
    const RunResult result = run({.kind = HistoryRequest::Kind::Availability, .month = "2026-12"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    // The month starts at local midnight; the November outage counts from it.
    EXPECT_EQ(result.out, "device,host,uptime_percent,outages,longest_outage_s,downtime_s\n"
                          "mail,https://mail.lan/,99.94,1,4200,4200\n"
                          "nas,198.18.0.2,99.64,1,3600,3600\n");
    EXPECT_EQ(ranges->at(0).from, kDecember - 3600);

    const RunResult printed = run(
        {.kind = HistoryRequest::Kind::Availability, .month = "2026-12", .pdfFile = "/tmp/a.pdf"});
    ASSERT_EQ(printed.exitCode, 0) << printed.errors;
    // The written PDF path is reported on the error stream.
    EXPECT_THAT(printed.errors, HasSubstr("/tmp/a.pdf"));
    std::vector<std::string> texts;
    for (const PageText& text : printer.page.texts)
        texts.push_back(text.text);
    // The page carries the title with the month, each figure with a percent sign, nas's 3600 s as
    // "1 h 0 min", and the site name.
    EXPECT_THAT(texts, ::testing::IsSupersetOf(
                           {std::string("TallyLamp v2.22 - Availability Report 2026-12"),
                            std::string("nas"), std::string("99.64 %"), std::string("1 h 0 min"),
                            std::string("www.example.test")}));
}

TEST(AvailabilityReport, RowsBeyondThePageAreCountedNotCutOff) {
    // Two hundred rows, more than the 5100-high page can hold.
    std::vector<DeviceAvailability> devices(200);
    for (std::size_t i = 0; i < devices.size(); ++i)
        devices[i].device = "device " + std::to_string(i);
    const PrintedPage page = AvailabilityReport::layout(devices, "2026-12", "site", 6600, 5100);
    int lowest = 0;
    for (const PageText& text : page.texts)
        if (text.text.starts_with("device "))
            lowest = std::max(lowest, text.y);
    // No device row reaches the bottom 260 units of the page.
    EXPECT_LT(lowest, 5100 - 260);
    // The rows left off are counted in one "... and N more devices" line.
    EXPECT_TRUE(std::any_of(page.texts.begin(), page.texts.end(), [](const PageText& text) {
        return text.text.starts_with("... and ") &&
               text.text.find("more devices") != std::string::npos;
    }));
}

} // namespace
} // namespace tally
