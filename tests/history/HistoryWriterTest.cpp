/*
 * Tests HistoryWriter, which takes cycles through submit and writes them to the SQLite file on
 * threads of its own. waitIdle blocks until what was submitted has been handled, so each test
 * calls it before looking at the file, paused() or the log. Trouble reaches the caller only
 * through paused() and the LogLine sink, with one line when writing pauses and one when it
 * resumes; a busy file neither pauses nor logs. Cycles that could not be written are held and
 * written with a later one, which checksIn confirms by counting the checks in the file, summaries
 * included.
 */
#include "platform/linux/HistoryWriter.h"

#include "TmpfsMount.h"
#include "fakes/TemporaryFolder.h"
#include "platform/linux/SqliteConnection.h"
#include "platform/linux/SqliteHistoryStore.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <sstream>
#include <unistd.h>

namespace tally {
namespace {

using ::testing::HasSubstr;

constexpr std::int64_t kStart = 1'796'083'200; // 2026-12-01T00:00:00Z

// The lines the writer logs, from its thread.
class LogLines {
public:
    // The sink runs on the writer's thread, so each line is appended under the mutex; lines()
    // returns a copy taken under the same lock.
    HistoryWriter::LogLine sink() {
        return [this](const std::string& line) {
            const std::lock_guard lock(mutex_);
            lines_.push_back(line);
        };
    }
    std::vector<std::string> lines() const {
        const std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

std::vector<CheckRecord> cycleOf(std::int64_t time, const std::string& prefix, int devices) {
    std::vector<CheckRecord> checks;
    // i % 250 + 1 keeps the last part of each host between 1 and 250. Every check is Up, with an
    // interval of 30 seconds.
    for (int i = 0; i < devices; ++i)
        checks.push_back({.time = time,
                          .device = prefix + std::to_string(i),
                          .host = "198.18.0." + std::to_string(i % 250 + 1),
                          .verdict = Verdict::Up,
                          .reason = "",
                          .sent = 2,
                          .lost = 0,
                          .roundTrips = RoundTrips{100, 200, 300},
                          .intervalSeconds = 30});
    return checks;
}

// Counts single checks plus the checks inside each summary, so the count stays the same whatever
// the store has rolled up.
int checksIn(const std::string& path) {
    struct Counter : HistoryVisitor {
        void check(const CheckRecord&) override { ++count; }
        void summary(const PeriodSummary& summary) override {
            count += static_cast<int>(summary.checks);
        }
        int count = 0;
    } counter;
    SqliteHistoryStore reader(path, SqliteHistoryStore::Mode::Read);
    std::string error;
    EXPECT_TRUE(reader.readChecks({0, kStart + 10'000'000, std::nullopt}, counter, error)) << error;
    return counter.count;
}

// Returns kStart on every call, so the writer's clock never moves, whatever times the submitted
// cycles carry.
HistoryWriter::Clock fixedClock() {
    return [] { return kStart; };
}

// The nice value of each of this process's threads but the calling one.
std::vector<int> otherThreadsNice() {
    std::vector<int> values;
    const std::string self = std::to_string(::gettid());
    // Each entry is a thread of this process, and its stat file is read whole.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        if (entry.path().filename() == self)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        if (text.rfind(')') == std::string::npos)
            continue; // the thread ended meanwhile
        // After the name in brackets: state, then fields 4 to 19; nice is 19.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        // Reads fields 3 to 19 in turn and leaves the last one read, the nice value, in field; if
        // the text runs out early, field keeps whatever was read last.
        for (int number = 3; number <= 19 && fields >> field; ++number) {
        }
        values.push_back(std::stoi(field));
    }
    return values;
}

// Its disk work gives way to the interface thread on a busy machine.
TEST(HistoryWriter, ItsThreadsRunBelowTheInterfaceThread) {
    test::TemporaryFolder folder;
    LogLines log;
    // Other threads may come meanwhile (a sanitizer's own, say), at their
    // own priority: only those lowered are counted.
    const auto lowered = [] {
        const std::vector<int> values = otherThreadsNice();
        // Threads at nice 10 are the ones counted as lowered.
        return std::count(values.begin(), values.end(), 10);
    };
    const auto before = lowered();
    HistoryWriter writer(folder.pathOf("history.sqlite"), log.sink(), fixedClock());
    writer.submit(cycleOf(kStart, "d", 3), kStart);
    writer.waitIdle();
    // Starting the writer and letting it write one cycle adds exactly two threads at nice 10.
    EXPECT_EQ(lowered() - before, 2);
}

TEST(HistoryWriter, ADamagedFileIsMovedAsideOnceAndANewOneStarted) {
    test::TemporaryFolder folder;
    const std::string path = folder.pathOf("history.sqlite");
    // 64 KiB of 'x' where the database file should be.
    const std::string garbage(64 * 1024, 'x');
    folder.write("history.sqlite", garbage);
    LogLines log;
    {
        HistoryWriter writer(path, log.sink(), fixedClock());
        writer.submit(cycleOf(kStart, "d", 3), kStart);
        writer.submit(cycleOf(kStart + 30, "d", 3), kStart + 30);
        writer.waitIdle();
        EXPECT_FALSE(writer.paused());
    }
    // The damage gives one line in all, though two cycles were written after it.
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_THAT(log.lines()[0], HasSubstr("is damaged"));
    EXPECT_THAT(log.lines()[0], HasSubstr("history.sqlite.corrupt-"));
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        if (entry.path().filename().string().starts_with("history.sqlite.corrupt-"))
            aside.push_back(entry.path().string());
    ASSERT_EQ(aside.size(), 1U);
    // The file set aside is the damaged one, unchanged in size.
    EXPECT_EQ(std::filesystem::file_size(aside[0]), garbage.size());
    // Both cycles of three devices went into the new file.
    EXPECT_EQ(checksIn(path), 6);
}

TEST(HistoryWriter, AReadOnlyFolderPausesTheHistoryUntilItCanWriteAgain) {
    // A 16 MiB tmpfs the test can switch to read-only; if it cannot be mounted, the test is
    // skipped.
    test::TmpfsMount mount("16m");
    if (!mount.ready())
        GTEST_SKIP() << mount.skipReason();
    const std::string path = mount.pathOf("history.sqlite");
    // Read-only before the program starts (the kernel refuses it while a
    // file there is open for writing).
    ASSERT_TRUE(mount.setReadOnly(true));
    LogLines log;
    {
        HistoryWriter writer(path, log.sink(), fixedClock());
        // Four cycles, each waited on, while the folder refuses writes.
        for (int cycle = 0; cycle < 4; ++cycle) {
            writer.submit(cycleOf(kStart + cycle * 30, "d", 5), kStart + cycle * 30);
            writer.waitIdle();
        }
        EXPECT_TRUE(writer.paused());
        ASSERT_EQ(log.lines().size(), 1U);
        // Only the first refused cycle logs; the later ones are held without a line.
        EXPECT_THAT(log.lines()[0], HasSubstr("HISTORY: paused, " + path + " cannot be written"));

        ASSERT_TRUE(mount.setReadOnly(false));
        writer.submit(cycleOf(kStart + 120, "d", 5), kStart + 120);
        writer.waitIdle();
        EXPECT_FALSE(writer.paused());
    }
    // Resuming adds exactly one line; all five cycles of five devices must then be in the file.
    ASSERT_EQ(log.lines().size(), 2U);
    EXPECT_THAT(log.lines()[1], HasSubstr("HISTORY: resumed"));
    // The cycles held while paused are written on resuming.
    EXPECT_EQ(checksIn(path), 5 * 5);
}

TEST(HistoryWriter, AFullDiskPausesTheHistoryUntilThereIsRoom) {
    // 2 MiB leaves room for the first cycle of 100 devices, but not for long once the filler takes
    // the rest.
    test::TmpfsMount mount("2m");
    if (!mount.ready())
        GTEST_SKIP() << mount.skipReason();
    const std::string path = mount.pathOf("history.sqlite");
    const std::string filler = mount.pathOf("filler");
    LogLines log;
    HistoryWriter writer(path, log.sink(), fixedClock());
    writer.submit(cycleOf(kStart, "device ", 100), kStart);
    writer.waitIdle();
    {
        std::ofstream fill(filler, std::ios::binary);
        const std::string block(64 * 1024, '\0');
        // Writes 64 KiB blocks of zeros until the stream fails, taking up the rest of the mount.
        while (fill.write(block.data(), static_cast<std::streamsize>(block.size())))
            ;
    }
    // Keeps submitting until the writer pauses, at most 40 cycles, since some cycles may still fit
    // before a write fails.
    for (int cycle = 1; cycle <= 40 && !writer.paused(); ++cycle) {
        writer.submit(cycleOf(kStart + cycle * 30, "device ", 100), kStart + cycle * 30);
        writer.waitIdle();
    }
    ASSERT_TRUE(writer.paused());
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_THAT(log.lines()[0], HasSubstr("HISTORY: paused"));

    // Removing the filler frees room; the next cycle must resume writing and log that.
    std::filesystem::remove(filler);
    writer.submit(cycleOf(kStart + 3000, "device ", 100), kStart + 3000);
    writer.waitIdle();
    EXPECT_FALSE(writer.paused());
    ASSERT_EQ(log.lines().size(), 2U);
    EXPECT_THAT(log.lines()[1], HasSubstr("HISTORY: resumed"));
}

TEST(HistoryWriter, TwoWritersShareOneFileAndABusyFileHoldsNoCycle) {
    test::TemporaryFolder folder;
    const std::string path = folder.pathOf("history.sqlite");
    LogLines log;
    HistoryWriter first(path, log.sink(), fixedClock());
    HistoryWriter second(path, log.sink(), fixedClock());
    // Two writers on one file, each with its own 20 devices, so their checks never clash; all 40
    // cycles of both must land.
    for (int cycle = 0; cycle < 40; ++cycle) {
        first.submit(cycleOf(kStart + cycle * 30, "first ", 20), kStart + cycle * 30);
        second.submit(cycleOf(kStart + cycle * 30, "second ", 20), kStart + cycle * 30);
    }
    first.waitIdle();
    second.waitIdle();
    EXPECT_EQ(checksIn(path), 2 * 40 * 20);

    // Another program holds the write lock past the writer's patience: the
    // cycle handed over waits in the writer, not in the caller.
    {
        // This connection holds the write lock from BEGIN IMMEDIATE until COMMIT, while the writer
        // tries its cycle.
        SqliteConnection other(path, SqliteConnection::Mode::ReadWrite, 0);
        other.execute("BEGIN IMMEDIATE");
        first.submit(cycleOf(kStart + 3000, "first ", 20), kStart + 3000);
        // waitIdle returns although the cycle could not be written, and a busy file does not pause
        // the writer.
        first.waitIdle();
        EXPECT_FALSE(first.paused());
        other.execute("COMMIT");
    }
    first.submit(cycleOf(kStart + 3030, "first ", 20), kStart + 3030);
    first.waitIdle();
    // The held cycle was written together with the next one, giving 40 more checks than before.
    EXPECT_EQ(checksIn(path), 2 * 40 * 20 + 2 * 20);
    // Neither the busy lock nor the sharing logged anything.
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
} // namespace tally

namespace tally {
namespace {

TEST(HistoryWriterUptime, WindowsMovedHourByHourAgreeWithAFreshReading) {
    test::TemporaryFolder folder;
    const std::string path = folder.pathOf("history.sqlite");
    LogLines log;
    HistoryWriter writer(path, log.sink(), [] { return kStart; });
    // Down for the first two hours, then every seventh check failing.
    int n = 0;
    // Thirty hours of cycles 300 seconds apart; d0 fails throughout the first two hours and at
    // every seventh cycle after that.
    for (std::int64_t now = kStart; now < kStart + 30 * 3600; now += 300, ++n) {
        auto cycle = cycleOf(now, "d", 2);
        if (now < kStart + 2 * 3600 || n % 7 == 0) {
            cycle[0].verdict = Verdict::Failed;
            cycle[0].reason = "timed out";
        }
        writer.submit(std::move(cycle), now);
        writer.waitIdle();
        // Compares only at the first cycle of each hour and at the last one before it, the points
        // where the windows move; kStart falls on an hour.
        if (now % 3600 != 0 && (now + 300) % 3600 != 0)
            continue;
        SCOPED_TRACE(now - kStart);
        // A fresh reader computes uptime from the file alone, and the figures the writer keeps in
        // memory are checked against it.
        SqliteHistoryStore reader(path, SqliteHistoryStore::Mode::Read);
        const auto fresh = reader.uptime(now);
        for (const std::string device : {"d0", "d1"}) {
            const std::string host = device == "d0" ? "198.18.0.1" : "198.18.0.2";
            const auto kept = writer.uptimeOf(device, host);
            ASSERT_TRUE(kept.has_value());
            const DeviceUptime& expected = fresh.at({device, host});
            EXPECT_EQ(kept->day, expected.day) << device;
            EXPECT_EQ(kept->week, expected.week) << device;
            EXPECT_EQ(kept->month, expected.month) << device;
            EXPECT_EQ(kept->lastOutage, expected.lastOutage) << device;
        }
    }
    // The first two hours have left the day's window.
    const auto d0 = writer.uptimeOf("d0", "198.18.0.1");
    ASSERT_TRUE(d0.has_value());
    // After 30 hours the day's window no longer holds the two failed hours, so its ratio is above
    // the week's. The value_or defaults make the check fail if either ratio is missing.
    EXPECT_GT(d0->day.ratio().value_or(0), d0->week.ratio().value_or(1));
    EXPECT_TRUE(log.lines().empty());
}

TEST(HistoryWriterMove, AFileBusyWhenTheWriterStartsIsOpenedWithTheNextCycle) {
    test::TemporaryFolder folder;
    const std::string path = folder.pathOf("history.sqlite");
    { SqliteHistoryStore made(path, SqliteHistoryStore::Mode::Write); }
    LogLines log;
    // The file was first made by a Write-mode store and closed. This connection then holds the
    // write lock while the writer starts and takes its first cycle.
    SqliteConnection other(path, SqliteConnection::Mode::ReadWrite, 0);
    other.execute("BEGIN IMMEDIATE");
    HistoryWriter writer(path, log.sink(), [] { return kStart; });
    writer.submit(cycleOf(kStart, "d", 3), kStart);
    writer.waitIdle();
    // The cycle that could not be written is held, and is no reason to pause.
    EXPECT_FALSE(writer.paused());
    other.execute("COMMIT");
    writer.submit(cycleOf(kStart + 30, "d", 3), kStart + 30);
    writer.waitIdle();
    // Both cycles of three checks end up written, the held one together with the second.
    EXPECT_EQ(checksIn(path), 6);
    EXPECT_TRUE(log.lines().empty());
}

TEST(HistoryWriterMove, AMovedHistoryStartsAsACopyAndTheOldFileIsKept) {
    test::TemporaryFolder folder;
    const std::string before = folder.pathOf("history.sqlite");
    // The new path lies in a subfolder of the temporary folder.
    const std::string after = folder.pathOf("elsewhere/moved.sqlite");
    LogLines log;
    {
        HistoryWriter writer(before, log.sink(), [] { return kStart; });
        writer.submit(cycleOf(kStart, "d", 4), kStart);
        writer.waitIdle();
        // The move comes between the two cycles, so the second cycle goes to the new path.
        writer.moveTo(after);
        writer.submit(cycleOf(kStart + 30, "d", 4), kStart + 30);
        writer.waitIdle();
        EXPECT_EQ(writer.path(), after);
    }
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_THAT(log.lines()[0], HasSubstr("HISTORY: moved to " + after));
    // The new file starts as a copy, so it holds the first cycle's 4 checks as well as the
    // second's.
    EXPECT_EQ(checksIn(after), 8);
    // The old file keeps only what was written before the move.
    EXPECT_EQ(checksIn(before), 4);
}

} // namespace
} // namespace tally
