// The history's size and speed with a year of 999 devices checked every
// 30 seconds: the file after 358 days of hourly and daily summaries and
// 7 days of single checks (those written through the real cycle path,
// cycle by cycle, with the tiers kept as they go); the writer's time per
// cycle and the interface thread's share (building the records and handing
// them over); one device's year of hourly rows read back; and --history of
// every device over 30 days, in rows a second. Prints its figures.
//
//   history_bench [FOLDER] [--devices N]   (FOLDER: where the file goes)
#include "app/HistoryRecorder.h"
#include "core/DeviceList.h"
#include "fakes/FakeTileBoard.h"
#include "history/HistoryCommand.h"
#include "history/HistoryTiers.h"
#include "monitor/LatencyHistory.h"
#include "platform/linux/HistoryWriter.h"
#include "platform/linux/LocalUtcOffsets.h"
#include "platform/linux/SqliteHistoryStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

namespace {

using namespace tally;
using Steady = std::chrono::steady_clock;

// Seconds between checks: the step of the seven-day loop, the length each hour is cut into, and
// the interval handed to recordsOf.
constexpr std::int64_t kInterval = 30;
// End of the simulated year in Unix seconds; every range below is counted back from it.
constexpr std::int64_t kYearEnd = 1'796'083'200; // 2026-12-01T00:00:00Z

double msSince(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// Nearest rank by truncation on a sorted copy. With 100 values, 0.5 picks index 49 (0.5 × 99 =
// 49.5), 0.99 picks index 98, and 1.0 picks the largest. An empty list gives 0.
double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

std::string nameOf(int device) {
    return "device " + std::to_string(device);
}
// Spreads devices over the third and fourth octets, 250 per third octet; device 998 gives
// 10.3.248.1.
std::string hostOf(int device) {
    return "10." + std::to_string(device / 250) + "." + std::to_string(device % 250) + ".1";
}

// An hour of checks every 30 seconds, a failure now and then.
PeriodSummary hourOf(int device, std::int64_t start, std::mt19937& random) {
    // random() % limit yields 0 to limit - 1.
    auto below = [&random](std::uint32_t limit) {
        return static_cast<std::uint32_t>(random() % limit);
    };
    // About one hour in fifty has failures, and then 0 to 4 of them.
    const std::int64_t failures = below(50) == 0 ? below(5) : 0;
    const std::int64_t checks = HistoryTiers::kHour / kInterval;
    const std::uint32_t minUs = 200 + below(300);
    // Two echoes per check, and each failed check loses both. The three round-trip figures rise
    // from a random base of 200 to 499 microseconds.
    return {.start = start,
            .lengthSeconds = HistoryTiers::kHour,
            .device = nameOf(device),
            .host = hostOf(device),
            .checks = checks,
            .failures = failures,
            .sent = checks * 2,
            .lost = failures * 2,
            .roundTrips = RoundTrips{minUs, minUs + 150, minUs + 2000 + below(5000)},
            .answered = (checks - failures) * 2,
            .secondsChecked = checks * kInterval,
            .secondsUp = (checks - failures) * kInterval};
}

// A stream that only counts what it is given, so printing is measured
// without a terminal.
class CountingBuffer : public std::streambuf {
public:
    std::int64_t bytes = 0;

protected:
    // No put area is ever set, so every write reaches xsputn or overflow. Both only add to bytes
    // and report success, so the stream never fails.
    std::streamsize xsputn(const char*, std::streamsize count) override {
        bytes += count;
        return count;
    }
    int_type overflow(int_type c) override {
        ++bytes;
        return c;
    }
};

// Counts every row a read hands over, checks and summaries alike.
class RowCounter : public HistoryVisitor {
public:
    void check(const CheckRecord&) override { ++rows; }
    void summary(const PeriodSummary&) override { ++rows; }
    std::int64_t rows = 0;
};

} // namespace

int main(int argc, char** argv) {
    // Line buffering makes each phase's figures appear as soon as that phase ends, even when
    // output is piped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string folder = std::filesystem::temp_directory_path() / "tally-history-bench";
    int devices = 999;
    // --devices N sets the device count; any other argument becomes the folder, and the last such
    // argument wins.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--devices" && i + 1 < argc)
            devices = std::stoi(argv[++i]);
        else
            folder = argument;
    }
    // Emptying the folder first makes every run start with no history file.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/history.sqlite";
    // Single checks cover the last kChecksKept seconds, and the year starts 365 days back. The
    // summaries written next fill the span between the two.
    const std::int64_t rawFrom = kYearEnd - HistoryTiers::kChecksKept;
    const std::int64_t yearFrom = kYearEnd - 365 * HistoryTiers::kDay;
    // A fixed seed makes every run write the same data.
    std::mt19937 random(7);
    std::printf("history of %d devices checked every %lld s, a year to %s\n", devices,
                static_cast<long long>(kInterval), "2026-12-01");

    // 358 days of summaries, written a day at a time.
    auto start = Steady::now();
    {
        SqliteHistoryStore store(path, SqliteHistoryStore::Mode::Write);
        // One write per day holds every device's hourly rows together with the daily rows rolled
        // up from them.
        for (std::int64_t day = yearFrom; day < rawFrom; day += HistoryTiers::kDay) {
            std::vector<PeriodSummary> rows;
            for (int device = 0; device < devices; ++device) {
                std::vector<PeriodSummary> hours;
                for (std::int64_t hour = day; hour < day + HistoryTiers::kDay;
                     hour += HistoryTiers::kHour)
                    hours.push_back(hourOf(device, hour, random));
                rows.insert(rows.end(), hours.begin(), hours.end());
                const auto days = HistoryTiers::rollUp(hours, HistoryTiers::kDay);
                rows.insert(rows.end(), days.begin(), days.end());
            }
            store.writeSummaries(rows);
        }
    }
    std::printf("  358 days of hourly and daily summaries written in %.1f s\n",
                msSince(start) / 1000);

    // Seven days of cycles through the writer's own path.
    DeviceList list;
    for (int device = 0; device < devices; ++device)
        list.append(DeviceLine::encode(nameOf(device), hostOf(device), true, "", "", false, ""));
    test::FakeTileBoard board;
    LatencyHistory latency;
    for (int device = 0; device < devices; ++device) {
        // Every 97th device, starting with device 0, is down: its tile is Dead and its latency
        // record has no round trips. The others have two round trips each.
        board.states[device] = device % 97 == 0 ? TileState::Dead : TileState::OK;
        latency.record(hostOf(device),
                       {2, device % 97 == 0 ? std::vector<std::uint32_t>{}
                                            : std::vector<std::uint32_t>{310, 420}});
    }
    std::vector<double> cycleMs;
    std::vector<double> hourEndMs;
    {
        // The program's writer, its thread and its checkpoints; each cycle
        // waited for so that its own time is read.
        HistoryWriter writer(
            path, [](const std::string& line) { std::printf("  log: %s\n", line.c_str()); },
            [] { return kYearEnd - HistoryTiers::kChecksKept; });
        // Waits out whatever the writer does on opening, so the timed loop starts with an idle
        // writer. The third constructor argument returns the same value as rawFrom.
        writer.waitIdle();
        start = Steady::now();
        for (std::int64_t now = rawFrom; now < kYearEnd; now += kInterval) {
            writer.submit(
                HistoryRecorder::recordsOf(list, board, latency, static_cast<int>(kInterval), now),
                now);
            // Waiting after each submit makes lastWriteMicroseconds that cycle's write alone, with
            // no queued work mixed in.
            writer.waitIdle();
            // A cycle that falls within the first kInterval seconds of an hour goes to hourEndMs,
            // and every other cycle goes to cycleMs.
            const double ms = static_cast<double>(writer.lastWriteMicroseconds()) / 1000;
            (now % HistoryTiers::kHour < kInterval ? hourEndMs : cycleMs).push_back(ms);
        }
        std::printf("  7 days of cycles (%zu) written in %.1f s\n",
                    cycleMs.size() + hourEndMs.size(), msSince(start) / 1000);
    }
    {
        // Opened again only to read the table sizes; a table that is absent counts as 0.
        SqliteHistoryStore store(path, SqliteHistoryStore::Mode::Write);
        const auto tables = store.tableBytes();
        std::int64_t total = 0;
        for (const auto& [name, bytes] : tables)
            total += bytes;
        const double checksMb =
            static_cast<double>(tables.count("checks") ? tables.at("checks") : 0) / 1e6;
        const double summariesMb =
            static_cast<double>((tables.count("hourly") ? tables.at("hourly") : 0) +
                                (tables.count("daily") ? tables.at("daily") : 0)) /
            1e6;
        std::printf("  file: %.1f MB in all; single checks (7 days) %.1f MB, summaries %.1f MB\n",
                    static_cast<double>(total) / 1e6, checksMb, summariesMb);
        // Summary megabytes spread per device and scaled from 358 days to 365, shown in kB. For
        // example, 35.8 MB over 1000 devices gives 35.8 × 1000 / 1000 × 365 / 358 = 36.5 kB.
        std::printf("  per device-year beyond the 7 days of single checks: %.0f kB\n",
                    summariesMb * 1000 / devices * 365.0 / 358.0);
    }
    std::printf("  writer, one cycle of %d results: median %.2f ms, 99th percentile %.2f ms, "
                "most %.2f ms\n",
                devices, percentile(cycleMs, 0.5), percentile(cycleMs, 0.99),
                percentile(cycleMs, 1.0));
    std::printf("  writer, a cycle that ends an hour (summaries, hourly uptime): median %.0f ms, "
                "most %.0f ms\n",
                percentile(hourEndMs, 0.5), percentile(hourEndMs, 1.0));
    // Adds the write-ahead log when it exists, since recent writes may still be held there rather
    // than in the main file.
    std::printf("  on disk: %.1f MB (with the write-ahead log)\n",
                static_cast<double>(std::filesystem::file_size(path) +
                                    (std::filesystem::exists(path + "-wal")
                                         ? std::filesystem::file_size(path + "-wal")
                                         : 0)) /
                    1e6);

    // The interface thread's part: building the records, handing them over.
    {
        std::vector<double> handOverMs;
        // A separate file, so these cycles leave the measured history as it was.
        HistoryWriter writer(
            folder + "/handover.sqlite", [](const std::string&) {}, [] { return kYearEnd; });
        // Waiting only on every 20th cycle lets work pile up, so most hand-overs are timed while
        // the writer is still busy.
        for (int cycle = 0; cycle < 200; ++cycle) {
            const auto began = Steady::now();
            writer.submit(
                HistoryRecorder::recordsOf(list, board, latency, 30, kYearEnd + cycle * 30),
                kYearEnd + cycle * 30);
            // Only building the records and submitting them are timed, not the write.
            handOverMs.push_back(msSince(began));
            if (cycle % 20 == 0)
                writer.waitIdle();
        }
        writer.waitIdle();
        std::printf("  interface thread per cycle (records and hand-over): median %.3f ms, "
                    "most %.3f ms\n",
                    percentile(handOverMs, 0.5), percentile(handOverMs, 1.0));
    }

    SqliteHistoryStore reader(path, SqliteHistoryStore::Mode::Read);
    std::vector<double> readMs;
    std::size_t hours = 0;
    // Samples about 20 devices evenly, with a step of at least 1. With 999 devices the step is 49,
    // giving devices 0, 49, … 980, which is 21 reads. hours ends up holding the last sampled
    // device's count.
    for (int device = 0; device < devices; device += std::max(1, devices / 20)) {
        const auto began = Steady::now();
        hours = reader.hoursOf(nameOf(device), yearFrom, kYearEnd).size();
        readMs.push_back(msSince(began));
    }
    std::printf("  one device's year of hourly rows (%zu rows): median %.1f ms, most %.1f ms\n",
                hours, percentile(readMs, 0.5), percentile(readMs, 1.0));

    // --history over the last 30 days, as the command line prints it.
    CountingBuffer counted;
    std::ostream out(&counted);
    std::ostringstream errors;
    const LocalUtcOffsets zone;
    RowCounter rows;
    std::string error;
    // The rows are counted by a separate read before the timer starts; the rows-a-second figure
    // divides by this count.
    reader.readChecks({kYearEnd - 30 * HistoryTiers::kDay, kYearEnd, std::nullopt}, rows, error);
    start = Steady::now();
    // The CSV goes into the counting stream, so the time leaves out any terminal. Each call to
    // openStore opens a new read store on the same file.
    const int exitCode = HistoryCommand::run(
        {.kind = HistoryRequest::Kind::Checks, .since = "2026-11-01"},
        {.openStore = [&](std::string&) -> std::unique_ptr<HistorySource> {
             return std::make_unique<SqliteHistoryStore>(path, SqliteHistoryStore::Mode::Read);
         },
         .zone = zone,
         .now = kYearEnd,
         .out = out,
         .errors = errors,
         .printer = nullptr,
         .siteName = ""});
    const double seconds = msSince(start) / 1000;
    std::printf("  --history, 30 days of every device: %lld rows, %.1f MB of CSV in %.1f s, "
                "%.0f rows a second (exit %d)\n",
                static_cast<long long>(rows.rows), static_cast<double>(counted.bytes) / 1e6,
                seconds, static_cast<double>(rows.rows) / seconds, exitCode);
    return 0;
}
