#pragma once

#include "history/CheckRecord.h"
#include "history/HistorySource.h"
#include "history/OutageRecord.h"
#include "history/PeriodSummary.h"
#include "history/UptimeText.h"
#include "platform/linux/SqliteConnection.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tally {

// The history in one SQLite file (write-ahead log): every check for a
// week, hourly summaries for 400 days, daily ones for five years, and the
// outages. A writer keeps the tiers as it writes; readers may run beside it,
// in this program or another. Every call throws SqliteError when the file
// cannot be used.
class SqliteHistoryStore : public HistorySource {
public:
    enum class Mode { Write, Read };
    using DeviceKey = std::pair<std::string, std::string>; // name, host

    // A writer waits this long for another writer of the same file; only
    // the writer's own thread waits.
    static constexpr int kWriterBusyMs = 2'000;
    static constexpr int kReaderBusyMs = 5'000;

    SqliteHistoryStore(const std::string& path, Mode mode);
    ~SqliteHistoryStore() override;
    SqliteHistoryStore(const SqliteHistoryStore&) = delete;
    SqliteHistoryStore& operator=(const SqliteHistoryStore&) = delete;

    // One transaction: the checks of a cycle, the outages they open or
    // close, the summaries due at now and the rows past their keeping.
    // Returns true when hourly summaries were made.
    bool writeCycle(const std::vector<CheckRecord>& checks, std::int64_t now);
    // The open outage of every device named device (any host) was
    // acknowledged at time; one acknowledged already keeps its time.
    void acknowledgeOutage(const std::string& device, std::int64_t time);
    // Summaries and pruning alone, as at start for what was missed.
    bool keepTiers(std::int64_t now);
    // Summaries written as they are, hourly or daily by their length (the
    // benchmark's simulated year).
    void writeSummaries(const std::vector<PeriodSummary>& summaries);
    // Pages the write-ahead log holds: a writer leaves checkpoints to
    // another connection (checkpoint()), so that a cycle never pays for one.
    int logPages() const { return db_.logPages(); }
    static void checkpoint(const std::string& path);
    // A compact copy of the whole history in a new file.
    void copyTo(const std::string& path);
    // Bytes of each table and index, from SQLite's page statistics.
    std::map<std::string, std::int64_t> tableBytes();

    // The last checks of each device made at or after since, oldest first.
    std::vector<CheckRecord> recentChecks(std::int64_t since, std::size_t perDevice);
    // Each device's uptime over the last 24 hours, 7 and 30 days (the
    // windows start on the hour) and its latest outage.
    std::map<DeviceKey, DeviceUptime> uptime(std::int64_t now);
    // Each device's hourly summaries from from to to, added up.
    std::map<DeviceKey, UptimeFigures> hoursAddedUp(std::int64_t from, std::int64_t to);
    // Hourly rows of one device, oldest first.
    std::vector<PeriodSummary> hoursOf(const std::string& device, std::int64_t from,
                                       std::int64_t to);

    // HistorySource: errors are caught and told.
    bool readChecks(const HistoryRange& range, HistoryVisitor& visitor,
                    std::string& error) override;
    bool readOutages(const HistoryRange& range, std::vector<OutageRecord>& outages,
                     std::string& error) override;
    bool readUptime(const HistoryRange& range, std::vector<DeviceUptimeFigures>& figures,
                    std::string& error) override;

private:
    struct Statements;
    struct Marks {
        std::optional<std::int64_t> hoursDone;
        std::optional<std::int64_t> daysDone;
        std::optional<std::int64_t> hoursKeptFrom;
    };

    void createSchema();
    bool hasAcknowledgedColumn();
    // "acknowledged", or "NULL" in a file of the first schema read as it is.
    std::string acknowledgedColumn();
    void loadDevices();
    std::int64_t deviceId(const std::string& name, const std::string& host);
    std::vector<std::int64_t> idsOf(const std::optional<std::string>& device);
    Marks readMarks();
    void setMark(const char* key, std::int64_t value);
    std::optional<std::int64_t> oldestCheck();
    // The hour from which single checks are complete; none without checks.
    std::optional<std::int64_t> checksCompleteFrom();
    void insertCheck(std::int64_t device, const CheckRecord& check);
    void trackOutages(const std::vector<CheckRecord>& checks, const std::vector<std::int64_t>& ids);
    bool keepTiersInTransaction(std::int64_t now, const std::vector<std::int64_t>& lateHours);
    void summarizeHours(std::int64_t from, std::int64_t to);
    void summarizeDays(std::int64_t from, std::int64_t to);
    void writeSummary(const char* table, std::int64_t device, const PeriodSummary& summary);
    std::vector<PeriodSummary> summariesOf(const char* table, std::int64_t device,
                                           std::int64_t from, std::int64_t to);
    void visitSummaries(const char* table, const std::vector<std::int64_t>& ids, std::int64_t from,
                        std::int64_t to, HistoryVisitor& visitor);

    SqliteConnection db_;
    std::unique_ptr<Statements> statements_;
    std::map<DeviceKey, std::int64_t> ids_;
    std::map<std::int64_t, DeviceKey> keys_;
    std::optional<std::string> acknowledgedColumn_;
};

} // namespace tally
