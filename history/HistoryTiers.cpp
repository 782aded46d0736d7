#include "history/HistoryTiers.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace tally {

namespace {

using SummaryKey = std::tuple<std::string, std::string, std::int64_t>;

// Groups by device, host and period, keeping the order of first appearance.
class SummaryTable {
public:
    PeriodSummary& at(const std::string& device, const std::string& host, std::int64_t start,
                      std::int64_t length) {
        auto [found, added] = index_.try_emplace(SummaryKey{device, host, start}, rows_.size());
        if (added) {
            PeriodSummary& summary = rows_.emplace_back();
            summary.start = start;
            summary.lengthSeconds = length;
            summary.device = device;
            summary.host = host;
        }
        return rows_[found->second];
    }

    std::vector<PeriodSummary> take() { return std::move(rows_); }

private:
    std::map<SummaryKey, std::size_t> index_;
    std::vector<PeriodSummary> rows_;
};

std::int64_t periodOf(std::int64_t time, std::int64_t length) {
    return length == HistoryTiers::kDay ? HistoryTiers::dayOf(time) : HistoryTiers::hourOf(time);
}

} // namespace

HistoryTiers::Due HistoryTiers::due(std::int64_t now, const Progress& progress) {
    Due due;
    due.hoursTo = hourOf(now);
    // Without a mark, summarizing starts at the oldest check kept; a mark
    // never runs backwards.
    due.hoursFrom = progress.hoursDoneUntil.value_or(
        progress.oldestCheck ? hourOf(*progress.oldestCheck) : due.hoursTo);
    due.hoursFrom = std::min(due.hoursFrom, due.hoursTo);
    // A day is summarized from its hours once all of them are.
    due.daysTo = dayOf(due.hoursTo);
    const std::optional<std::int64_t> firstHour =
        progress.oldestHour
            ? progress.oldestHour
            : (due.hoursFrom < due.hoursTo ? std::optional(due.hoursFrom) : std::nullopt);
    due.daysFrom = progress.daysDoneUntil.value_or(firstHour ? dayOf(*firstHour) : due.daysTo);
    due.daysFrom = std::min(due.daysFrom, due.daysTo);
    // Checks stay until their hour is summarized, hours until their day is.
    // Checks go a whole hour at a time, so that most cycles delete nothing.
    due.checksBefore = std::min(hourOf(now - kChecksKept), due.hoursTo);
    due.hoursBefore = std::min(now - kHoursKept, due.daysTo);
    due.daysBefore = now - kDaysKept;
    return due;
}

std::vector<PeriodSummary> HistoryTiers::summarize(const std::vector<CheckRecord>& checks,
                                                   std::int64_t periodLength) {
    SummaryTable table;
    for (const CheckRecord& check : checks)
        table.at(check.device, check.host, periodOf(check.time, periodLength), periodLength)
            .add(check);
    return table.take();
}

std::vector<PeriodSummary> HistoryTiers::rollUp(const std::vector<PeriodSummary>& summaries,
                                                std::int64_t periodLength) {
    SummaryTable table;
    for (const PeriodSummary& summary : summaries)
        table.at(summary.device, summary.host, periodOf(summary.start, periodLength), periodLength)
            .merge(summary);
    return table.take();
}

} // namespace tally
