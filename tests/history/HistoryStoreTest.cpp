/*
 * Exercises SqliteHistoryStore on a real file in a temporary folder. Cycles of checks go in
 * through writeCycle, and the tests read them back as checks, summaries, outages and uptime
 * figures. A Write-mode store is usually closed by leaving its block before a Read-mode store
 * opens the same path, so what is read comes from the file and not from the writer's state.
 * Collected folds whatever readChecks yields, single checks or hourly and daily summaries, into
 * one PeriodSummary per device. Totals can then be compared with what was written, whichever tier
 * now holds them.
 */
#include "fakes/TemporaryFolder.h"
#include "history/HistoryTiers.h"
#include "platform/linux/SqliteHistoryStore.h"

#include <gtest/gtest.h>
#include <map>

namespace tally {
namespace {

constexpr std::int64_t kStart = 1'796'083'200; // 2026-12-01T00:00:00Z
// Seconds between cycles in the first test, and also each check's intervalSeconds, so each checked
// cycle adds 600 seconds; the unreachable test expects 2 * kInterval from its two Up checks.
constexpr int kInterval = 600;

// Only Failed checks keep the reason. Up loses 0 of 2 echoes and carries round trips, any other
// verdict loses both, and NotAttempted sends nothing at all.
CheckRecord checkOf(std::int64_t time, const std::string& device, Verdict verdict,
                    const std::string& reason = "timed out") {
    CheckRecord check{.time = time,
                      .device = device,
                      .host = device + ".lan",
                      .verdict = verdict,
                      .reason = verdict == Verdict::Failed ? reason : "",
                      .sent = 2,
                      .lost = verdict == Verdict::Up ? 0 : 2,
                      .roundTrips = std::nullopt,
                      .intervalSeconds = kInterval};
    if (verdict == Verdict::Up)
        check.roundTrips = RoundTrips{300, 400, 500};
    if (verdict == Verdict::NotAttempted)
        check.sent = check.lost = 0;
    return check;
}

// What a reading of the whole history holds, per device.
struct Collected : HistoryVisitor {
    // Adds a single check to its device's total, and keeps the oldest check time and the number of
    // check rows seen.
    void check(const CheckRecord& check) override {
        checks[check.device].add(check);
        oldestCheck = std::min(oldestCheck, check.time);
        ++checkRows;
    }
    // Merges into the same per-device total that check() adds to, so a device's sums match whether
    // its history came back as checks or as summaries. A summary ends at its start plus its
    // length.
    void summary(const PeriodSummary& summary) override {
        checks[summary.device].merge(summary);
        ++summaries[summary.lengthSeconds];
        newestSummaryEnd = std::max(newestSummaryEnd, summary.start + summary.lengthSeconds);
    }
    std::map<std::string, PeriodSummary> checks;
    std::map<std::int64_t, int> summaries; // by period length
    // Starts at the largest value so the first check lowers it; if no check is read it stays
    // there.
    std::int64_t oldestCheck = std::numeric_limits<std::int64_t>::max();
    std::int64_t newestSummaryEnd = 0;
    int checkRows = 0;
};

class HistoryStoreTest : public ::testing::Test {
protected:
    std::string path() const { return folder.pathOf("history.sqlite"); }

    // Reads from time 0 to now + 1 with std::nullopt in the device place, which here returns both
    // devices; the outage test passes a device name in that place to narrow the read.
    Collected readAll(std::int64_t now) {
        SqliteHistoryStore reader(path(), SqliteHistoryStore::Mode::Read);
        Collected collected;
        std::string error;
        EXPECT_TRUE(reader.readChecks({0, now + 1, std::nullopt}, collected, error)) << error;
        return collected;
    }

    test::TemporaryFolder folder;
};

TEST_F(HistoryStoreTest, ChecksGiveWayToHoursAndHoursToDaysWithTheirSumsKept) {
    std::map<std::string, PeriodSummary> written;
    std::int64_t now = kStart;
    {
        SqliteHistoryStore store(path(), SqliteHistoryStore::Mode::Write);
        // Nine days of cycles 600 seconds apart gives 1296 per device: "a" fails at every fifth,
        // "b" is not attempted at every seventh. The loop leaves now one interval past the last
        // cycle.
        for (int n = 0; now < kStart + 9 * HistoryTiers::kDay; now += kInterval, ++n) {
            const std::vector<CheckRecord> cycle = {
                checkOf(now, "a", n % 5 == 0 ? Verdict::Failed : Verdict::Up),
                checkOf(now, "b", n % 7 == 0 ? Verdict::NotAttempted : Verdict::Up)};
            for (const CheckRecord& check : cycle)
                written[check.device].add(check);
            // The running totals in written are what the store must still give back after any
            // tiering.
            store.writeCycle(cycle, now);
        }
    }
    const std::int64_t lastCycle = now - kInterval;
    Collected week = readAll(lastCycle);
    // Single checks for the last seven days, hourly summaries before them.
    EXPECT_EQ(week.oldestCheck, HistoryTiers::hourOf(lastCycle - HistoryTiers::kChecksKept));
    // Nine days less the seven kept as single checks leave about 48 hours per device; at least 47
    // are expected for each of the two devices.
    EXPECT_GE(week.summaries[HistoryTiers::kHour], 2 * 47);
    EXPECT_EQ(week.summaries[HistoryTiers::kDay], 0);
    // No summary ends more than an hour past the oldest kept check, so the two tiers meet at the
    // boundary hour.
    EXPECT_LE(week.newestSummaryEnd, week.oldestCheck + HistoryTiers::kHour);
    for (const std::string device : {"a", "b"}) {
        SCOPED_TRACE(device);
        EXPECT_EQ(week.checks[device].checks, written[device].checks);
        EXPECT_EQ(week.checks[device].failures, written[device].failures);
        EXPECT_EQ(week.checks[device].notAttempted, written[device].notAttempted);
        EXPECT_EQ(week.checks[device].lost, written[device].lost);
        EXPECT_EQ(week.checks[device].secondsUp, written[device].secondsUp);
    }

    // The program comes back 401 days later: the days are summarized from
    // the hours missed, the hours are gone, the days stay.
    const std::int64_t later = lastCycle + 401 * HistoryTiers::kDay;
    {
        SqliteHistoryStore store(path(), SqliteHistoryStore::Mode::Write);
        // keepTiers does the tier work due at the later time before the cycle is written. 401 days
        // lies within the 1826 days that HistoryTiers::due keeps days for, so the days stay while
        // every check and hour is rolled up.
        store.keepTiers(later);
        const auto check = checkOf(later, "a", Verdict::Up);
        written["a"].add(check);
        store.writeCycle({check}, later);
        // hoursOf for "a" over the whole span must come back empty once its hours are rolled into
        // days.
        EXPECT_TRUE(store.hoursOf("a", 0, later).empty());
    }
    Collected year = readAll(later);
    EXPECT_EQ(year.summaries[HistoryTiers::kHour], 0);
    // One daily summary per day per device: 9 days times 2 devices is 18.
    EXPECT_EQ(year.summaries[HistoryTiers::kDay], 2 * 9);
    // Only the check written at later remains as a single row.
    EXPECT_EQ(year.checkRows, 1);
    for (const std::string device : {"a", "b"}) {
        SCOPED_TRACE(device);
        EXPECT_EQ(year.checks[device].checks, written[device].checks);
        EXPECT_EQ(year.checks[device].failures, written[device].failures);
        // secondsChecked is compared here so that "b"'s not-attempted checks are shown to stay
        // excluded after two rounds of rolling up.
        EXPECT_EQ(year.checks[device].secondsChecked, written[device].secondsChecked);
        EXPECT_EQ(year.checks[device].secondsUp, written[device].secondsUp);
    }
}

// "mail" fails at t + 30 and then again with another reason; its outage keeps the first reason and
// closes at the Up check after the reopen. "nas" fails, is not attempted, then fails again, and
// its outage stays open with no end.
TEST_F(HistoryStoreTest, OutagesFollowTheVerdictsAcrossARestart) {
    const std::int64_t t = kStart;
    {
        SqliteHistoryStore store(path(), SqliteHistoryStore::Mode::Write);
        store.writeCycle({checkOf(t, "mail", Verdict::Up), checkOf(t, "nas", Verdict::Up)}, t);
        store.writeCycle({checkOf(t + 30, "mail", Verdict::Failed, "HTTP 502"),
                          checkOf(t + 30, "nas", Verdict::Failed, "timed out")},
                         t + 30);
        store.writeCycle({checkOf(t + 60, "mail", Verdict::Failed, "refused"),
                          checkOf(t + 60, "nas", Verdict::NotAttempted)},
                         t + 60);
    }
    // A new store on the same file has to pick up both open outages from it, to close one and keep
    // the other.
    SqliteHistoryStore store(path(), SqliteHistoryStore::Mode::Write);
    store.writeCycle(
        {checkOf(t + 90, "mail", Verdict::Up), checkOf(t + 90, "nas", Verdict::Failed)}, t + 90);
    std::vector<OutageRecord> outages;
    std::string error;
    ASSERT_TRUE(store.readOutages({0, t + 100, std::nullopt}, outages, error)) << error;
    EXPECT_EQ(outages,
              (std::vector<OutageRecord>{{"mail", "mail.lan", t + 30, t + 90, "HTTP 502"},
                                         {"nas", "nas.lan", t + 30, std::nullopt, "timed out"}}));
    // A range after the closed one still meets the open one.
    outages.clear();
    // The third field narrows the read to "nas"; an open outage has no end, so it meets any range
    // after its start.
    ASSERT_TRUE(store.readOutages({t + 95, t + 100, std::string("nas")}, outages, error));
    ASSERT_EQ(outages.size(), 1U);
    // uptime reports that same open outage as the device's last one.
    EXPECT_EQ(store.uptime(t + 90).at({"nas", "nas.lan"}).lastOutage, outages[0]);
}

// Unreachable behind a failed device: kept as such, but no outage of its
// own and no checked time, so its uptime is what it said itself.
TEST_F(HistoryStoreTest, AnUnreachableCheckOpensNoOutageAndCountsNoCheckedTime) {
    const std::int64_t t = kStart;
    // Built as Failed so it carries a reason and two lost echoes, then turned Unreachable; the
    // store must still open no outage for it.
    CheckRecord unreachable = checkOf(t + 600, "nas", Verdict::Failed);
    unreachable.verdict = Verdict::Unreachable;
    {
        SqliteHistoryStore store(path(), SqliteHistoryStore::Mode::Write);
        store.writeCycle({checkOf(t, "nas", Verdict::Up)}, t);
        store.writeCycle({unreachable}, t + 600);
        store.writeCycle({checkOf(t + 1200, "nas", Verdict::Up)}, t + 1200);
        // Two Up checks of 600 seconds each give 1200 seconds checked and 1200 up, with nothing
        // from the unreachable one.
        EXPECT_EQ(store.uptime(t + 1200).at({"nas", "nas.lan"}).day,
                  (UptimeFigures{2 * kInterval, 2 * kInterval}));
    }
    SqliteHistoryStore reader(path(), SqliteHistoryStore::Mode::Read);
    std::vector<OutageRecord> outages;
    std::vector<DeviceUptimeFigures> figures;
    std::string error;
    ASSERT_TRUE(reader.readOutages({0, t + 1800, std::nullopt}, outages, error)) << error;
    EXPECT_TRUE(outages.empty());
    ASSERT_TRUE(reader.readUptime({0, t + 1800, std::nullopt}, figures, error)) << error;
    ASSERT_EQ(figures.size(), 1U);
    EXPECT_EQ(figures[0].figures, (UptimeFigures{2 * kInterval, 2 * kInterval}));
    Collected collected = readAll(t + 1800);
    EXPECT_EQ(collected.checks["nas"].secondsChecked, 2 * kInterval);
    // All three checks are kept as rows, the unreachable one included.
    EXPECT_EQ(collected.checkRows, 3);
}

// The open outage of the device gets the time of the first
// acknowledgement; a closed one and other devices' stay as they were.
TEST_F(HistoryStoreTest, AnAcknowledgementMarksTheOpenOutageOnce) {
    const std::int64_t t = kStart;
    SqliteHistoryStore store(path(), SqliteHistoryStore::Mode::Write);
    // Both devices fail, recover at t + 30 and fail again at t + 60, so each has one closed and
    // one open outage.
    store.writeCycle({checkOf(t, "mail", Verdict::Failed), checkOf(t, "nas", Verdict::Failed)}, t);
    store.writeCycle({checkOf(t + 30, "mail", Verdict::Up), checkOf(t + 30, "nas", Verdict::Up)},
                     t + 30);
    store.writeCycle(
        {checkOf(t + 60, "mail", Verdict::Failed), checkOf(t + 60, "nas", Verdict::Failed)},
        t + 60);
    store.acknowledgeOutage("mail", t + 70);
    // The second acknowledgement finds the outage already marked and leaves t + 70 in place.
    store.acknowledgeOutage("mail", t + 80);
    std::vector<OutageRecord> outages;
    std::string error;
    ASSERT_TRUE(store.readOutages({0, t + 100, std::nullopt}, outages, error)) << error;
    // The indexes rely on readOutages giving the two closed outages first and, of the open ones,
    // "mail" before "nas".
    ASSERT_EQ(outages.size(), 4U);
    EXPECT_EQ(outages[0].acknowledged, std::nullopt); // closed before
    EXPECT_EQ(outages[2].device, "mail");
    EXPECT_EQ(outages[2].acknowledged, t + 70);
    EXPECT_EQ(outages[3].acknowledged, std::nullopt);
    EXPECT_EQ(store.uptime(t + 90).at({"mail", "mail.lan"}).lastOutage->acknowledged, t + 70);
}

// A file of the first schema: read as it is, then opened for writing it
// gains the column and keeps every row.
TEST_F(HistoryStoreTest, AFileOfTheFirstSchemaKeepsItsOutagesAndGainsTheColumn) {
    {
        // Builds a schema-1 file by hand through a plain SqliteConnection: its outages table has
        // no acknowledgement column, and meta records schema 1.
        SqliteConnection old(path(), SqliteConnection::Mode::ReadWrite, 1000);
        old.execute(R"sql(
CREATE TABLE meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE devices(id INTEGER PRIMARY KEY, name TEXT NOT NULL, host TEXT NOT NULL,
    UNIQUE(name, host));
CREATE TABLE outages(id INTEGER PRIMARY KEY, device INTEGER NOT NULL,
    start INTEGER NOT NULL, end INTEGER, reason TEXT NOT NULL);
INSERT INTO meta VALUES('schema', 1);
INSERT INTO devices VALUES(1, 'mail', 'mail.lan');
INSERT INTO outages VALUES(1, 1, 1796083200, 1796083800, 'HTTP 502');
INSERT INTO outages VALUES(2, 1, 1796090000, NULL, 'timed out');
)sql");
    }
    // The first row's literal start and end equal kStart and kStart + 600; the second row stays
    // open. Neither has an acknowledgement.
    const std::vector<OutageRecord> kept = {
        {"mail", "mail.lan", kStart, kStart + 600, "HTTP 502"},
        {"mail", "mail.lan", 1796090000, std::nullopt, "timed out"}};
    std::vector<OutageRecord> outages;
    std::string error;
    {
        // A Read-mode store must read the old file as it stands.
        SqliteHistoryStore reader(path(), SqliteHistoryStore::Mode::Read);
        ASSERT_TRUE(reader.readOutages({0, kStart + 86400, std::nullopt}, outages, error)) << error;
        EXPECT_EQ(outages, kept);
    }
    SqliteHistoryStore store(path(), SqliteHistoryStore::Mode::Write);
    // The store opened for writing must now hold an acknowledgement for the open outage, which the
    // first schema had no column for.
    store.acknowledgeOutage("mail", 1796090100);
    outages.clear();
    ASSERT_TRUE(store.readOutages({0, kStart + 86400, std::nullopt}, outages, error)) << error;
    ASSERT_EQ(outages.size(), 2U);
    EXPECT_EQ(outages[0], kept[0]);
    EXPECT_EQ(outages[1].acknowledged, 1796090100);
}

TEST_F(HistoryStoreTest, AMissingFileIsNoStoreToRead) {
    // With no file at the path, opening for reading throws instead of creating one.
    EXPECT_THROW(SqliteHistoryStore(path(), SqliteHistoryStore::Mode::Read), SqliteError);
    // 8192 bytes of 'x' are not a database: either opening throws an error marked corrupt, or the
    // read fails.
    folder.write("history.sqlite", std::string(8192, 'x'));
    try {
        SqliteHistoryStore store(path(), SqliteHistoryStore::Mode::Read);
        Collected collected;
        std::string error;
        EXPECT_FALSE(store.readChecks({0, 1, std::nullopt}, collected, error));
    } catch (const SqliteError& error) {
        EXPECT_TRUE(error.corrupt()) << error.what();
    }
}

} // namespace
} // namespace tally
