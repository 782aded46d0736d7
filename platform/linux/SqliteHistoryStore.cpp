/*
 * Keeps check history in one SQLite file in three tiers: single checks (with one cycles row per
 * check time for its interval), hourly summaries and daily summaries, plus outages and a meta
 * table of marks: schema, hours_done, days_done, hours_kept_from. A writer stores each cycle in
 * one transaction that also opens and closes outages, and asks HistoryTiers which hours and days
 * to summarize and what to prune. Read-only stores combine the tiers: days where hours have been
 * pruned, hours where checks have been, single checks after that. Device ids map to name and host
 * in memory and are reloaded before most reads, because another program on the file may add
 * devices. Statements are prepared once per SQL text.
 */
#include "platform/linux/SqliteHistoryStore.h"

#include "history/HistoryTiers.h"
#include "history/OutageTracker.h"

#include <algorithm>
#include <limits>
#include <set>
#include <tuple>

namespace tally {

namespace {

// 2: outages keep when they were acknowledged; checks may be unreachable (3).
constexpr std::int64_t kSchemaVersion = 2;
// An upper bound meaning no checks are kept, so hourly summaries then reach to the end of the
// asked range.
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

// Single checks are kept in the order they are made (time, then device),
// so a cycle's rows go to the end of the table; summaries by device, so one
// device's year reads as one run of rows.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS devices(id INTEGER PRIMARY KEY, name TEXT NOT NULL, host TEXT NOT NULL,
    UNIQUE(name, host));
CREATE TABLE IF NOT EXISTS checks(time INTEGER NOT NULL, device INTEGER NOT NULL,
    verdict INTEGER NOT NULL, reason TEXT, sent INTEGER NOT NULL, lost INTEGER NOT NULL,
    rtt_min INTEGER, rtt_avg INTEGER, rtt_max INTEGER, PRIMARY KEY(time, device)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS cycles(time INTEGER PRIMARY KEY, interval_s INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS hourly(device INTEGER NOT NULL, start INTEGER NOT NULL,
    checks INTEGER NOT NULL, failures INTEGER NOT NULL, not_attempted INTEGER NOT NULL,
    sent INTEGER NOT NULL, lost INTEGER NOT NULL, rtt_min INTEGER, rtt_avg INTEGER,
    rtt_max INTEGER, seconds_checked INTEGER NOT NULL,
    seconds_up INTEGER NOT NULL, PRIMARY KEY(device, start)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS daily(device INTEGER NOT NULL, start INTEGER NOT NULL,
    checks INTEGER NOT NULL, failures INTEGER NOT NULL, not_attempted INTEGER NOT NULL,
    sent INTEGER NOT NULL, lost INTEGER NOT NULL, rtt_min INTEGER, rtt_avg INTEGER,
    rtt_max INTEGER, seconds_checked INTEGER NOT NULL,
    seconds_up INTEGER NOT NULL, PRIMARY KEY(device, start)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS outages(id INTEGER PRIMARY KEY, device INTEGER NOT NULL,
    start INTEGER NOT NULL, end INTEGER, reason TEXT NOT NULL, acknowledged INTEGER);
CREATE INDEX IF NOT EXISTS outages_by_start ON outages(start);
CREATE INDEX IF NOT EXISTS outages_open ON outages(device) WHERE end IS NULL;
CREATE INDEX IF NOT EXISTS outages_by_device ON outages(device, start);
)sql";

// Shared by writeSummary and summariesOf. The order must match readSummary's column indexes 0 to
// 10 and writeSummary's parameters 2 to 12.
constexpr std::string_view kSummaryColumns =
    "start, checks, failures, not_attempted, sent, lost, rtt_min, rtt_avg, rtt_max, "
    "seconds_checked, seconds_up";

// A check's interval is its cycle's: kept once per cycle, not per device.
constexpr std::string_view kIntervalJoin = " LEFT JOIN cycles USING(time)";

// Rounds up to an hour's start: a time already on the start hourOf gives stays put, and any later
// time in that hour moves to the next hour's start.
std::int64_t ceilHour(std::int64_t time) {
    const std::int64_t hour = HistoryTiers::hourOf(time);
    return hour == time ? hour : hour + HistoryTiers::kHour;
}

// A transaction that rolls back unless committed.
class Transaction {
public:
    // BEGIN IMMEDIATE takes the write lock at the start, so waiting for another writer happens
    // here under the busy timeout and not halfway through the work.
    explicit Transaction(SqliteConnection& db) : db_(db) { db_.execute("BEGIN IMMEDIATE"); }
    // Any exception or early return before commit() undoes everything done in the transaction.
    ~Transaction() {
        if (!done_) {
            try {
                db_.execute("ROLLBACK");
            } catch (const SqliteError&) {
                // Nothing to undo: the transaction ended with its error.
            }
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // done_ is set only after COMMIT succeeds, so a commit that throws is rolled back by the
    // destructor.
    void commit() {
        db_.execute("COMMIT");
        done_ = true;
    }

private:
    SqliteConnection& db_;
    bool done_ = false;
};

// A row with NULL rtt_min has no round trips, and its answered count is 0. The round-trip total is
// rebuilt from the stored average: avg 2000 µs with 10 sent and 2 lost gives 8 answered and 16000
// µs. Because the stored average is a whole number, the total is approximate.
PeriodSummary readSummary(const SqliteStatement& row, std::int64_t length) {
    PeriodSummary summary;
    summary.lengthSeconds = length;
    summary.start = row.integer(0);
    summary.checks = row.integer(1);
    summary.failures = row.integer(2);
    summary.notAttempted = row.integer(3);
    summary.sent = row.integer(4);
    summary.lost = row.integer(5);
    if (const auto min = row.optionalInteger(6))
        summary.roundTrips =
            RoundTrips{static_cast<std::uint32_t>(*min), static_cast<std::uint32_t>(row.integer(7)),
                       static_cast<std::uint32_t>(row.integer(8))};
    // Every answered echo has its round trip: the answered are the echoes
    // not lost.
    summary.answered = summary.roundTrips ? summary.sent - summary.lost : 0;
    if (summary.roundTrips)
        summary.roundTripTotalUs =
            static_cast<double>(summary.roundTrips->avgUs) * static_cast<double>(summary.answered);
    summary.secondsChecked = row.integer(9);
    summary.secondsUp = row.integer(10);
    return summary;
}

// Any table name other than "daily" gets an hour's length.
std::int64_t lengthOf(const char* table) {
    return std::string_view(table) == "daily" ? HistoryTiers::kDay : HistoryTiers::kHour;
}

} // namespace

// Prepared once per connection, by their text.
struct SqliteHistoryStore::Statements {
    // The first use of a text prepares it; later uses get the same statement, reset and with its
    // bindings cleared. SQL built by concatenation, such as a table name or the acknowledged
    // column, makes a separate entry for each variant. The map holds unique_ptrs, so returned
    // references stay valid as entries are added.
    explicit Statements(sqlite3* connection) : db(connection) {}
    SqliteStatement& operator()(const std::string& sql) {
        auto& statement = cache[sql];
        if (!statement)
            statement = std::make_unique<SqliteStatement>(db, sql);
        else
            statement->reset();
        return *statement;
    }
    sqlite3* db;
    std::map<std::string, std::unique_ptr<SqliteStatement>> cache;
};

// The writer gets the longer busy wait. A reader opens read-only and creates nothing, so on a file
// without the tables loadDevices throws.
SqliteHistoryStore::SqliteHistoryStore(const std::string& path, Mode mode)
    : db_(path,
          mode == Mode::Write ? SqliteConnection::Mode::ReadWrite
                              : SqliteConnection::Mode::ReadOnly,
          mode == Mode::Write ? kWriterBusyMs : kReaderBusyMs),
      statements_(std::make_unique<Statements>(db_.handle())) {
    if (mode == Mode::Write) {
        // Write-ahead logging lets readers run beside the writer; a commit
        // needs no flush to the disk, only the log's checkpoints do.
        db_.execute("PRAGMA journal_mode=WAL");
        db_.execute("PRAGMA synchronous=NORMAL");
        // Checkpoints are left to checkpoint(), which opens its own connection.
        db_.keepCheckpointsOff();
        createSchema();
    }
    loadDevices();
}

// A separate short-lived connection with no busy wait: if the file is locked, the passive
// checkpoint throws instead of waiting.
void SqliteHistoryStore::checkpoint(const std::string& path) {
    SqliteConnection connection(path, SqliteConnection::Mode::ReadWrite, 0);
    connection.checkpointPassively();
}

// VACUUM INTO writes a compacted copy of the whole database to the bound path.
void SqliteHistoryStore::copyTo(const std::string& path) {
    (*statements_)("VACUUM INTO ?").bind(1, std::string_view(path)).run();
}

// Finalizes every cached statement before the connection member is destroyed.
SqliteHistoryStore::~SqliteHistoryStore() {
    statements_.reset();
}

// Creating tables, reading the version and any upgrade happen in one transaction, so a second
// writer never sees a half-upgraded file. On a new file, found is empty, the tables were just made
// with the acknowledged column, and only the mark is written.
void SqliteHistoryStore::createSchema() {
    Transaction transaction(db_);
    db_.execute(kSchema);
    auto& version = (*statements_)("SELECT value FROM meta WHERE key = 'schema'");
    const std::optional<std::int64_t> found =
        version.step() ? std::optional(version.integer(0)) : std::nullopt;
    version.reset();
    // An empty optional compares below every number, so a new file passes this test.
    if (found > kSchemaVersion)
        throw SqliteError(1, "the history file was made by a newer program (schema " +
                                 std::to_string(*found) + ")");
    // A file of the first schema keeps its rows and gains the column.
    if (found && *found < 2 && !hasAcknowledgedColumn())
        db_.execute("ALTER TABLE outages ADD COLUMN acknowledged INTEGER");
    if (found != kSchemaVersion)
        setMark("schema", kSchemaVersion);
    transaction.commit();
}

bool SqliteHistoryStore::hasAcknowledgedColumn() {
    auto& columns = (*statements_)("SELECT 1 FROM pragma_table_info('outages') "
                                   "WHERE name = 'acknowledged'");
    const bool has = columns.step();
    columns.reset();
    return has;
}

// Cached for the store's life. On a file without the column, queries select a literal NULL in its
// place, so every outage reads as unacknowledged.
std::string SqliteHistoryStore::acknowledgedColumn() {
    // A reader of a file no writer of this version has opened yet.
    if (!acknowledgedColumn_)
        acknowledgedColumn_ = hasAcknowledgedColumn() ? "acknowledged" : "NULL";
    return *acknowledgedColumn_;
}

// Stamps the time only on the device's open outages that have no acknowledgement yet, for every
// host under that name; an earlier acknowledgement is kept.
void SqliteHistoryStore::acknowledgeOutage(const std::string& device, std::int64_t time) {
    Transaction transaction(db_);
    (*statements_)("UPDATE outages SET acknowledged = ? WHERE end IS NULL AND acknowledged IS NULL "
                   "AND device IN (SELECT id FROM devices WHERE name = ?)")
        .bind(1, time)
        .bind(2, device)
        .run();
    transaction.commit();
}

// Adds or overwrites entries in both maps and never removes any; ids_ maps name and host to an id,
// keys_ maps an id back.
void SqliteHistoryStore::loadDevices() {
    auto& rows = (*statements_)("SELECT id, name, host FROM devices");
    while (rows.step()) {
        DeviceKey key{rows.text(1), rows.text(2)};
        ids_[key] = rows.integer(0);
        keys_[rows.integer(0)] = std::move(key);
    }
}

// INSERT OR IGNORE keeps the existing row when another program has already added this name and
// host; the SELECT then reads whichever id exists. It runs inside the caller's transaction.
std::int64_t SqliteHistoryStore::deviceId(const std::string& name, const std::string& host) {
    const auto found = ids_.find(DeviceKey{name, host});
    if (found != ids_.end())
        return found->second;
    (*statements_)("INSERT OR IGNORE INTO devices(name, host) VALUES(?, ?)")
        .bind(1, name)
        .bind(2, host)
        .run();
    auto& select = (*statements_)("SELECT id FROM devices WHERE name = ? AND host = ?");
    select.bind(1, name).bind(2, host);
    if (!select.step())
        throw SqliteError(1, "a device could not be added to the history");
    const std::int64_t id = select.integer(0);
    select.reset();
    ids_[{name, host}] = id;
    keys_[id] = {name, host};
    return id;
}

// Matches by name alone, so one name under several hosts gives several ids; with no device given,
// every id is returned.
std::vector<std::int64_t> SqliteHistoryStore::idsOf(const std::optional<std::string>& device) {
    loadDevices();
    std::vector<std::int64_t> ids;
    for (const auto& [key, id] : ids_)
        if (!device || key.first == *device)
            ids.push_back(id);
    return ids;
}

// Unknown keys, including schema, are skipped; a mark not yet written stays empty.
SqliteHistoryStore::Marks SqliteHistoryStore::readMarks() {
    Marks marks;
    auto& rows = (*statements_)("SELECT key, value FROM meta");
    while (rows.step()) {
        const std::string key = rows.text(0);
        if (key == "hours_done")
            marks.hoursDone = rows.integer(1);
        else if (key == "days_done")
            marks.daysDone = rows.integer(1);
        else if (key == "hours_kept_from")
            marks.hoursKeptFrom = rows.integer(1);
    }
    return marks;
}

void SqliteHistoryStore::setMark(const char* key, std::int64_t value) {
    (*statements_)("INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)")
        .bind(1, std::string_view(key))
        .bind(2, value)
        .run();
}

// MIN over an empty table still returns one row, holding NULL, which becomes an empty result.
std::optional<std::int64_t> SqliteHistoryStore::oldestCheck() {
    auto& row = (*statements_)("SELECT MIN(time) FROM checks");
    std::optional<std::int64_t> oldest;
    if (row.step())
        oldest = row.optionalInteger(0);
    row.reset();
    return oldest;
}

// Example: the oldest check falls 100 s into hour H. If hours_done is past H, H has a summary, so
// the result is the next hour's start and H is read from its summary. Otherwise the result is H
// itself, and its checks are the only account.
std::optional<std::int64_t> SqliteHistoryStore::checksCompleteFrom() {
    const auto oldest = oldestCheck();
    if (!oldest)
        return std::nullopt;
    // The oldest hour may have lost its first checks to the pruning, and
    // the very first hour began when the program did: where a summary of
    // that hour exists, it is the complete account.
    const auto marks = readMarks();
    const std::int64_t hour = HistoryTiers::hourOf(*oldest);
    return marks.hoursDone && *marks.hoursDone > hour ? ceilHour(*oldest) : hour;
}

// Everything in the cycle is written in one transaction, including tier upkeep. The result tells
// whether newly due hours were summarized.
bool SqliteHistoryStore::writeCycle(const std::vector<CheckRecord>& checks, std::int64_t now) {
    Transaction transaction(db_);
    std::vector<std::int64_t> ids;
    ids.reserve(checks.size());
    const Marks marks = readMarks();
    std::set<std::int64_t> lateHours;
    std::optional<std::int64_t> cycleTime;
    for (const CheckRecord& check : checks) {
        ids.push_back(deviceId(check.device, check.host));
        insertCheck(ids.back(), check);
        // A cycles row is written each time the check time changes from the previous record.
        // cycleTime starts empty, so the first check always writes one; INSERT OR REPLACE lets a
        // repeated time overwrite its interval.
        if (cycleTime != check.time) {
            cycleTime = check.time;
            (*statements_)("INSERT OR REPLACE INTO cycles(time, interval_s) VALUES(?, ?)")
                .bind(1, check.time)
                .bind(2, static_cast<std::int64_t>(check.intervalSeconds))
                .run();
        }
        // A check written after its hour was summarized (a cycle held back
        // while the file was busy): that hour is summarized again.
        if (marks.hoursDone && check.time < *marks.hoursDone)
            lateHours.insert(HistoryTiers::hourOf(check.time));
    }
    // ids lines up with checks by index, which trackOutages relies on.
    trackOutages(checks, ids);
    const bool summarized =
        keepTiersInTransaction(now, std::vector<std::int64_t>(lateHours.begin(), lateHours.end()));
    transaction.commit();
    return summarized;
}

// Runs the same upkeep without new checks.
bool SqliteHistoryStore::keepTiers(std::int64_t now) {
    Transaction transaction(db_);
    const bool summarized = keepTiersInTransaction(now, {});
    transaction.commit();
    return summarized;
}

// An empty reason is stored as NULL, and text() reads it back as empty. A second check for the
// same time and device replaces the first.
void SqliteHistoryStore::insertCheck(std::int64_t device, const CheckRecord& check) {
    auto& insert = (*statements_)(
        "INSERT OR REPLACE INTO checks(time, device, verdict, reason, sent, lost, rtt_min, "
        "rtt_avg, rtt_max) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, check.time).bind(2, device).bind(3, static_cast<std::int64_t>(check.verdict));
    if (check.reason.empty())
        insert.bindNull(4);
    else
        insert.bind(4, std::string_view(check.reason));
    insert.bind(5, static_cast<std::int64_t>(check.sent))
        .bind(6, static_cast<std::int64_t>(check.lost));
    if (check.roundTrips) {
        insert.bind(7, static_cast<std::int64_t>(check.roundTrips->minUs))
            .bind(8, static_cast<std::int64_t>(check.roundTrips->avgUs))
            .bind(9, static_cast<std::int64_t>(check.roundTrips->maxUs));
    } else {
        insert.bindNull(7).bindNull(8).bindNull(9);
    }
    insert.run();
}

// The open outages are read from the file in each transaction, so two
// programs writing one file agree on them.
void SqliteHistoryStore::trackOutages(const std::vector<CheckRecord>& checks,
                                      const std::vector<std::int64_t>& ids) {
    // The tracker is seeded with every open outage in the file. Each change it reports then
    // inserts a new open row, or closes the device's open rows by setting their end.
    OutageTracker tracker;
    auto& open = (*statements_)("SELECT device, start, reason FROM outages WHERE end IS NULL");
    while (open.step()) {
        const auto key = keys_.find(open.integer(0));
        if (key != keys_.end())
            tracker.restoreOpen({key->second.first, key->second.second, open.integer(1),
                                 std::nullopt, open.text(2)});
    }
    open.reset();
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const auto change = tracker.observe(checks[i]);
        if (!change)
            continue;
        if (change->kind == OutageTracker::Change::Kind::Opened)
            (*statements_)("INSERT INTO outages(device, start, reason) VALUES(?, ?, ?)")
                .bind(1, ids[i])
                .bind(2, change->outage.start)
                .bind(3, std::string_view(change->outage.reason))
                .run();
        else
            (*statements_)("UPDATE outages SET end = ? WHERE device = ? AND end IS NULL")
                .bind(1, *change->outage.end)
                .bind(2, ids[i])
                .run();
    }
}

// The order matters. Late hours are summarized again first, then due hours, then days, which are
// rolled up from hourly rows written earlier in the same transaction. Pruning comes last. Only due
// hours count toward the result.
bool SqliteHistoryStore::keepTiersInTransaction(std::int64_t now,
                                                const std::vector<std::int64_t>& lateHours) {
    // Another program on the same file may have added devices.
    loadDevices();
    const Marks marks = readMarks();
    const HistoryTiers::Due due = HistoryTiers::due(now, {.hoursDoneUntil = marks.hoursDone,
                                                          .daysDoneUntil = marks.daysDone,
                                                          .oldestCheck = oldestCheck(),
                                                          .oldestHour = marks.hoursKeptFrom});
    for (const std::int64_t hour : lateHours) {
        summarizeHours(hour, hour + HistoryTiers::kHour);
        // A late hour whose day was already rolled up needs that day rebuilt from its hours.
        if (marks.daysDone && hour < *marks.daysDone)
            summarizeDays(HistoryTiers::dayOf(hour),
                          HistoryTiers::dayOf(hour) + HistoryTiers::kDay);
    }
    const bool summarized = due.hoursFrom < due.hoursTo;
    if (summarized)
        summarizeHours(due.hoursFrom, due.hoursTo);
    // A mark is written only when it changes, saving a write on cycles with nothing due.
    if (!marks.hoursDone || due.hoursTo != *marks.hoursDone)
        setMark("hours_done", due.hoursTo);
    if (due.daysFrom < due.daysTo)
        summarizeDays(due.daysFrom, due.daysTo);
    if (!marks.daysDone || due.daysTo != *marks.daysDone)
        setMark("days_done", due.daysTo);

    (*statements_)("DELETE FROM checks WHERE time < ?").bind(1, due.checksBefore).run();
    (*statements_)("DELETE FROM cycles WHERE time < ?").bind(1, due.checksBefore).run();
    // Hours and days go a whole day at a time, device by device along the
    // key, once the day has changed.
    const std::int64_t hoursBefore = HistoryTiers::dayOf(due.hoursBefore);
    if (!marks.hoursKeptFrom || hoursBefore > *marks.hoursKeptFrom) {
        // Deleting device by device follows the (device, start) primary key. Only closed outages
        // that ended before the daily limit are removed; open ones stay.
        for (const auto& [id, key] : keys_) {
            (*statements_)("DELETE FROM hourly WHERE device = ? AND start < ?")
                .bind(1, id)
                .bind(2, hoursBefore)
                .run();
            (*statements_)("DELETE FROM daily WHERE device = ? AND start < ?")
                .bind(1, id)
                .bind(2, due.daysBefore)
                .run();
        }
        (*statements_)("DELETE FROM outages WHERE end IS NOT NULL AND end < ?")
            .bind(1, due.daysBefore)
            .run();
        setMark("hours_kept_from", hoursBefore);
    }
    return summarized;
}

// The left join gives checks without a cycles row a NULL interval, which integer() reads as 0.
// Checks are grouped by device and hour, and each group replaces any stored summary of that hour,
// so summarizing an hour again overwrites it.
void SqliteHistoryStore::summarizeHours(std::int64_t from, std::int64_t to) {
    auto& rows = (*statements_)(
        "SELECT time, device, verdict, sent, lost, rtt_min, rtt_avg, rtt_max, interval_s "
        "FROM checks" +
        std::string(kIntervalJoin) + " WHERE time >= ? AND time < ?");
    rows.bind(1, from).bind(2, to);
    std::map<std::pair<std::int64_t, std::int64_t>, PeriodSummary> summaries;
    while (rows.step()) {
        CheckRecord check;
        check.time = rows.integer(0);
        check.verdict = static_cast<Verdict>(rows.integer(2));
        check.sent = static_cast<int>(rows.integer(3));
        check.lost = static_cast<int>(rows.integer(4));
        if (const auto min = rows.optionalInteger(5))
            check.roundTrips = RoundTrips{static_cast<std::uint32_t>(*min),
                                          static_cast<std::uint32_t>(rows.integer(6)),
                                          static_cast<std::uint32_t>(rows.integer(7))};
        check.intervalSeconds = static_cast<int>(rows.integer(8));
        const std::int64_t hour = HistoryTiers::hourOf(check.time);
        PeriodSummary& summary = summaries[{rows.integer(1), hour}];
        summary.start = hour;
        summary.lengthSeconds = HistoryTiers::kHour;
        summary.add(check);
    }
    rows.reset();
    for (const auto& [key, summary] : summaries)
        writeSummary("hourly", key.first, summary);
}

// Covers only devices in keys_, which keepTiersInTransaction has just reloaded.
void SqliteHistoryStore::summarizeDays(std::int64_t from, std::int64_t to) {
    for (const auto& [id, key] : keys_) {
        const auto days =
            HistoryTiers::rollUp(summariesOf("hourly", id, from, to), HistoryTiers::kDay);
        for (const PeriodSummary& day : days)
            writeSummary("daily", id, day);
    }
}

// A summary with a day's length goes to daily, any other length to hourly. Devices are added as
// needed, and the whole import commits at once.
void SqliteHistoryStore::writeSummaries(const std::vector<PeriodSummary>& summaries) {
    Transaction transaction(db_);
    for (const PeriodSummary& summary : summaries)
        writeSummary(summary.lengthSeconds == HistoryTiers::kDay ? "daily" : "hourly",
                     deviceId(summary.device, summary.host), summary);
    transaction.commit();
}

// Bytes of the pages each table and index uses, read from the dbstat virtual table.
std::map<std::string, std::int64_t> SqliteHistoryStore::tableBytes() {
    std::map<std::string, std::int64_t> bytes;
    auto& rows = (*statements_)("SELECT name, SUM(pgsize) FROM dbstat GROUP BY name");
    while (rows.step())
        bytes[rows.text(0)] = rows.integer(1);
    rows.reset();
    return bytes;
}

// Replaces any summary stored for the same device and start. Each table name builds its own text,
// and so gets its own cached statement.
void SqliteHistoryStore::writeSummary(const char* table, std::int64_t device,
                                      const PeriodSummary& summary) {
    auto& insert = (*statements_)(std::string("INSERT OR REPLACE INTO ") + table + "(device, " +
                                  std::string(kSummaryColumns) +
                                  ") VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, device)
        .bind(2, summary.start)
        .bind(3, summary.checks)
        .bind(4, summary.failures)
        .bind(5, summary.notAttempted)
        .bind(6, summary.sent)
        .bind(7, summary.lost);
    if (summary.roundTrips)
        insert.bind(8, static_cast<std::int64_t>(summary.roundTrips->minUs))
            .bind(9, static_cast<std::int64_t>(summary.roundTrips->avgUs))
            .bind(10, static_cast<std::int64_t>(summary.roundTrips->maxUs));
    else
        insert.bindNull(8).bindNull(9).bindNull(10);
    insert.bind(11, summary.secondsChecked).bind(12, summary.secondsUp).run();
}

// Rows come ordered by start. Name and host are filled from keys_, and an id missing there leaves
// them empty.
std::vector<PeriodSummary> SqliteHistoryStore::summariesOf(const char* table, std::int64_t device,
                                                           std::int64_t from, std::int64_t to) {
    auto& rows = (*statements_)("SELECT " + std::string(kSummaryColumns) + " FROM " + table +
                                " WHERE device = ? AND start >= ? AND start < ? ORDER BY start");
    rows.bind(1, device).bind(2, from).bind(3, to);
    std::vector<PeriodSummary> result;
    const auto key = keys_.find(device);
    while (rows.step()) {
        PeriodSummary summary = readSummary(rows, lengthOf(table));
        if (key != keys_.end()) {
            summary.device = key->second.first;
            summary.host = key->second.second;
        }
        result.push_back(std::move(summary));
    }
    rows.reset();
    return result;
}

// SUM over no rows gives NULL, so a device with no hours in the range is left out of the map, not
// given zeros.
std::map<SqliteHistoryStore::DeviceKey, UptimeFigures>
SqliteHistoryStore::hoursAddedUp(std::int64_t from, std::int64_t to) {
    loadDevices();
    std::map<DeviceKey, UptimeFigures> sums;
    for (const auto& [id, key] : keys_) {
        auto& rows = (*statements_)("SELECT SUM(seconds_checked), SUM(seconds_up) FROM hourly "
                                    "WHERE device = ? AND start >= ? AND start < ?");
        rows.bind(1, id).bind(2, from).bind(3, to);
        if (rows.step() && rows.optionalInteger(0))
            sums[key] = {rows.integer(0), rows.integer(1)};
        rows.reset();
    }
    return sums;
}

// Rows for each id matching the name are appended in turn, each run in time order; they are not
// merged across hosts.
std::vector<PeriodSummary> SqliteHistoryStore::hoursOf(const std::string& device, std::int64_t from,
                                                       std::int64_t to) {
    std::vector<PeriodSummary> result;
    for (const std::int64_t id : idsOf(device)) {
        auto rows = summariesOf("hourly", id, from, to);
        result.insert(result.end(), rows.begin(), rows.end());
    }
    return result;
}

// Keeps the newest perDevice checks for each device since the given time. A device's list is cut
// back to perDevice once it grows past twice that: with perDevice 3, at seven entries the oldest
// four go. That bounds memory and spreads the cost of erasing. The final pass keeps the last
// perDevice. Results are grouped by device id; intervals are left at 0.
std::vector<CheckRecord> SqliteHistoryStore::recentChecks(std::int64_t since,
                                                          std::size_t perDevice) {
    loadDevices();
    std::map<std::int64_t, std::vector<CheckRecord>> byDevice;
    auto& rows = (*statements_)("SELECT time, device, verdict, reason, sent, lost, rtt_min, "
                                "rtt_avg, rtt_max FROM checks WHERE time >= ? "
                                "ORDER BY time");
    rows.bind(1, since);
    while (rows.step()) {
        const auto key = keys_.find(rows.integer(1));
        if (key == keys_.end())
            continue;
        CheckRecord check{.time = rows.integer(0),
                          .device = key->second.first,
                          .host = key->second.second,
                          .verdict = static_cast<Verdict>(rows.integer(2)),
                          .reason = rows.text(3),
                          .sent = static_cast<int>(rows.integer(4)),
                          .lost = static_cast<int>(rows.integer(5)),
                          .roundTrips = std::nullopt,
                          .intervalSeconds = 0};
        if (const auto min = rows.optionalInteger(6))
            check.roundTrips = RoundTrips{static_cast<std::uint32_t>(*min),
                                          static_cast<std::uint32_t>(rows.integer(7)),
                                          static_cast<std::uint32_t>(rows.integer(8))};
        auto& checks = byDevice[rows.integer(1)];
        checks.push_back(std::move(check));
        if (checks.size() > perDevice * 2)
            checks.erase(checks.begin(), checks.end() - static_cast<std::ptrdiff_t>(perDevice));
    }
    rows.reset();
    std::vector<CheckRecord> result;
    for (auto& [id, checks] : byDevice) {
        const std::size_t skip = checks.size() > perDevice ? checks.size() - perDevice : 0;
        result.insert(result.end(),
                      std::make_move_iterator(checks.begin() + static_cast<std::ptrdiff_t>(skip)),
                      std::make_move_iterator(checks.end()));
    }
    return result;
}

// The day window is the current hour and the 23 before it, the week 168 hours, the month 720
// hours. Hourly summaries count up to hours_done. Single checks after that are summed by interval,
// with verdicts 0 and 1 as checked time and only 0 as up time. They are added at now, so they
// count in every window. The first loop gives every known device an entry, even without data.
std::map<SqliteHistoryStore::DeviceKey, DeviceUptime> SqliteHistoryStore::uptime(std::int64_t now) {
    loadDevices();
    std::map<DeviceKey, DeviceUptime> result;
    const std::int64_t hour = HistoryTiers::hourOf(now);
    const std::int64_t dayFrom = hour - 23 * HistoryTiers::kHour;
    const std::int64_t weekFrom = hour - (7 * 24 - 1) * HistoryTiers::kHour;
    const std::int64_t monthFrom = hour - (30 * 24 - 1) * HistoryTiers::kHour;
    // With no hours summarized yet, the summaries are skipped and the single checks cover the
    // whole month.
    const std::int64_t summarizedTo = readMarks().hoursDone.value_or(monthFrom);
    auto add = [&](UptimeFigures& figures, std::int64_t checked, std::int64_t up) {
        figures.secondsChecked += checked;
        figures.secondsUp += up;
    };
    auto addAt = [&](DeviceUptime& uptime, std::int64_t start, std::int64_t checked,
                     std::int64_t up) {
        if (start >= dayFrom)
            add(uptime.day, checked, up);
        if (start >= weekFrom)
            add(uptime.week, checked, up);
        add(uptime.month, checked, up);
    };
    for (const auto& [id, key] : keys_) {
        auto& rows = (*statements_)("SELECT start, seconds_checked, seconds_up FROM hourly WHERE "
                                    "device = ? AND start >= ? AND start < ?");
        rows.bind(1, id).bind(2, monthFrom).bind(3, summarizedTo);
        DeviceUptime& uptime = result[key];
        while (rows.step())
            addAt(uptime, rows.integer(0), rows.integer(1), rows.integer(2));
        rows.reset();
    }
    auto& recent = (*statements_)(
        "SELECT device, SUM(CASE WHEN verdict IN (0, 1) THEN interval_s ELSE 0 END), "
        "SUM(CASE WHEN verdict = 0 THEN interval_s ELSE 0 END) FROM checks" +
        std::string(kIntervalJoin) + " WHERE time >= ? GROUP BY device");
    recent.bind(1, std::max(summarizedTo, monthFrom));
    while (recent.step()) {
        const auto key = keys_.find(recent.integer(0));
        if (key != keys_.end())
            addAt(result[key->second], now, recent.integer(1), recent.integer(2));
    }
    recent.reset();
    // The row with the highest id per device is its most recently inserted outage.
    auto& last = (*statements_)("SELECT device, start, end, reason, " + acknowledgedColumn() +
                                " FROM outages WHERE id IN "
                                "(SELECT MAX(id) FROM outages GROUP BY device)");
    while (last.step()) {
        const auto key = keys_.find(last.integer(0));
        if (key != keys_.end())
            result[key->second].lastOutage =
                OutageRecord{key->second.first,       key->second.second, last.integer(1),
                             last.optionalInteger(2), last.text(3),       last.optionalInteger(4)};
    }
    last.reset();
    return result;
}

// Gathers each device's rows, then orders them by start, then name and host, so the visitor sees
// one time line.
void SqliteHistoryStore::visitSummaries(const char* table, const std::vector<std::int64_t>& ids,
                                        std::int64_t from, std::int64_t to,
                                        HistoryVisitor& visitor) {
    if (from >= to)
        return;
    std::vector<PeriodSummary> rows;
    for (const std::int64_t id : ids) {
        auto more = summariesOf(table, id, from, to);
        rows.insert(rows.end(), std::make_move_iterator(more.begin()),
                    std::make_move_iterator(more.end()));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return std::tie(a.start, a.device, a.host) < std::tie(b.start, b.device, b.host);
    });
    for (const PeriodSummary& summary : rows)
        visitor.summary(summary);
}

// The visitor gets daily summaries, then hourly ones, then single checks, each in time order.
// Example: if hours_kept_from is day D and checks are complete from C, days run from the range
// start to D, hours from D to C, and checks from C to the range end. Only a SqliteError becomes
// the error text and false; other exceptions pass through.
bool SqliteHistoryStore::readChecks(const HistoryRange& range, HistoryVisitor& visitor,
                                    std::string& error) {
    try {
        const std::vector<std::int64_t> ids = idsOf(range.device);
        const Marks marks = readMarks();
        const std::int64_t checksFrom = checksCompleteFrom().value_or(kNever);
        const std::int64_t hoursFrom = marks.hoursKeptFrom.value_or(0);
        // Days where their hours are gone, hours where their checks are.
        visitSummaries("daily", ids, range.from, std::min(range.to, HistoryTiers::dayOf(hoursFrom)),
                       visitor);
        visitSummaries("hourly", ids, std::max(range.from, hoursFrom),
                       std::min(range.to, checksFrom), visitor);
        const std::set<std::int64_t> wanted(ids.begin(), ids.end());
        // With no checks kept, rowsFrom is the range start, and the empty table yields no rows.
        const std::int64_t rowsFrom =
            std::max(range.from, checksFrom == kNever ? range.from : checksFrom);
        // A check time with no cycles row gets an interval of 0.
        std::map<std::int64_t, int> intervals;
        auto& cycles =
            (*statements_)("SELECT time, interval_s FROM cycles WHERE time >= ? AND time < ?");
        cycles.bind(1, rowsFrom).bind(2, range.to);
        while (cycles.step())
            intervals[cycles.integer(0)] = static_cast<int>(cycles.integer(1));
        cycles.reset();
        auto& rows = (*statements_)("SELECT time, device, verdict, reason, sent, lost, rtt_min, "
                                    "rtt_avg, rtt_max FROM checks "
                                    "WHERE time >= ? AND time < ? ORDER BY time, device");
        rows.bind(1, rowsFrom).bind(2, range.to);
        // One record is reused for every row, so each field is set on every row; round trips are
        // reset explicitly, or a row without them would keep the previous row's.
        CheckRecord check;
        while (rows.step()) {
            const std::int64_t device = rows.integer(1);
            if (range.device && !wanted.contains(device))
                continue;
            const auto key = keys_.find(device);
            if (key == keys_.end())
                continue;
            check.time = rows.integer(0);
            check.device = key->second.first;
            check.host = key->second.second;
            check.verdict = static_cast<Verdict>(rows.integer(2));
            check.reason = rows.text(3);
            check.sent = static_cast<int>(rows.integer(4));
            check.lost = static_cast<int>(rows.integer(5));
            if (const auto min = rows.optionalInteger(6))
                check.roundTrips = RoundTrips{static_cast<std::uint32_t>(*min),
                                              static_cast<std::uint32_t>(rows.integer(7)),
                                              static_cast<std::uint32_t>(rows.integer(8))};
            else
                check.roundTrips.reset();
            const auto interval = intervals.find(check.time);
            check.intervalSeconds = interval == intervals.end() ? 0 : interval->second;
            visitor.check(check);
        }
        rows.reset();
        return true;
    } catch (const SqliteError& failure) {
        error = failure.what();
        return false;
    }
}

// An outage matches when it started before the range ends and either is still open or ended at or
// after the range start. idsOf is called only to reload devices; the filter is by name.
bool SqliteHistoryStore::readOutages(const HistoryRange& range, std::vector<OutageRecord>& outages,
                                     std::string& error) {
    try {
        idsOf(range.device);
        auto& rows = (*statements_)("SELECT device, start, end, reason, " + acknowledgedColumn() +
                                    " FROM outages WHERE "
                                    "start < ? AND (end IS NULL OR end >= ?) ORDER BY start, id");
        rows.bind(1, range.to).bind(2, range.from);
        while (rows.step()) {
            const auto key = keys_.find(rows.integer(0));
            if (key == keys_.end() || (range.device && key->second.first != *range.device))
                continue;
            outages.push_back({key->second.first, key->second.second, rows.integer(1),
                               rows.optionalInteger(2), rows.text(3), rows.optionalInteger(4)});
        }
        rows.reset();
        return true;
    } catch (const SqliteError& failure) {
        error = failure.what();
        return false;
    }
}

// Time checked and time up summed per device over the range: daily rows where hours are pruned,
// hourly rows up to hours_done, and single checks weighted by interval after that. With no
// hours_done mark, everything comes from the checks. A device with no rows gets no entry.
bool SqliteHistoryStore::readUptime(const HistoryRange& range,
                                    std::vector<DeviceUptimeFigures>& figures, std::string& error) {
    try {
        const std::vector<std::int64_t> ids = idsOf(range.device);
        const Marks marks = readMarks();
        const std::int64_t hoursFrom = marks.hoursKeptFrom.value_or(0);
        // Summaries as far as they are made, single checks after that.
        const std::int64_t summarizedTo = marks.hoursDone.value_or(range.from);
        std::map<std::int64_t, UptimeFigures> sums;
        auto addRows = [&](const char* table, std::int64_t from, std::int64_t to) {
            if (from >= to)
                return;
            for (const std::int64_t id : ids)
                for (const PeriodSummary& summary : summariesOf(table, id, from, to)) {
                    sums[id].secondsChecked += summary.secondsChecked;
                    sums[id].secondsUp += summary.secondsUp;
                }
        };
        addRows("daily", range.from, std::min(range.to, HistoryTiers::dayOf(hoursFrom)));
        addRows("hourly", std::max(range.from, hoursFrom), std::min(range.to, summarizedTo));
        const std::set<std::int64_t> wanted(ids.begin(), ids.end());
        auto& recent = (*statements_)(
            "SELECT device, SUM(CASE WHEN verdict IN (0, 1) THEN interval_s ELSE 0 END), "
            "SUM(CASE WHEN verdict = 0 THEN interval_s ELSE 0 END) FROM checks" +
            std::string(kIntervalJoin) + " WHERE time >= ? AND time < ? GROUP BY device");
        recent.bind(1, std::max(range.from, summarizedTo)).bind(2, range.to);
        while (recent.step()) {
            // The query groups every device, so rows outside the asked device's ids are skipped
            // here.
            if (!wanted.contains(recent.integer(0)))
                continue;
            sums[recent.integer(0)].secondsChecked += recent.integer(1);
            sums[recent.integer(0)].secondsUp += recent.integer(2);
        }
        recent.reset();
        for (const auto& [id, sum] : sums) {
            const auto& key = keys_.at(id);
            figures.push_back({key.first, key.second, sum});
        }
        return true;
    } catch (const SqliteError& failure) {
        error = failure.what();
        return false;
    }
}

} // namespace tally
