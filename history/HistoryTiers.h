#pragma once

#include "history/CheckRecord.h"
#include "history/PeriodSummary.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tally {

// How long each tier of the history is kept, and which summaries are due.
// Every check is kept for a week, hourly summaries for 400 days and daily
// ones for five years. Hours and days are whole hours and days of UTC.
class HistoryTiers {
public:
    static constexpr std::int64_t kHour = 3600;
    static constexpr std::int64_t kDay = 24 * kHour;
    static constexpr std::int64_t kChecksKept = 7 * kDay;
    static constexpr std::int64_t kHoursKept = 400 * kDay;
    static constexpr std::int64_t kDaysKept = 1826 * kDay; // five years with their leap days

    static std::int64_t hourOf(std::int64_t time) { return floorTo(time, kHour); }
    static std::int64_t dayOf(std::int64_t time) { return floorTo(time, kDay); }

    // What the store has done so far: summaries exist for every hour before
    // hoursDoneUntil and every day before daysDoneUntil; nothing means none
    // was ever made.
    struct Progress {
        std::optional<std::int64_t> hoursDoneUntil = std::nullopt;
        std::optional<std::int64_t> daysDoneUntil = std::nullopt;
        std::optional<std::int64_t> oldestCheck = std::nullopt;
        std::optional<std::int64_t> oldestHour = std::nullopt;
    };

    // The work due at now: the ended hours and days not yet summarized
    // (from inclusive, to exclusive; empty when from == to), and the times
    // before which each tier's rows are deleted (checks by whole hours: each
    // is kept for 7 days and at most an hour more).
    struct Due {
        std::int64_t hoursFrom = 0;
        std::int64_t hoursTo = 0;
        std::int64_t daysFrom = 0;
        std::int64_t daysTo = 0;
        std::int64_t checksBefore = 0;
        std::int64_t hoursBefore = 0;
        std::int64_t daysBefore = 0;

        friend bool operator==(const Due&, const Due&) = default;
    };

    static Due due(std::int64_t now, const Progress& progress);

    // One summary per device and host and period of the given length, in
    // the order of their first check.
    static std::vector<PeriodSummary> summarize(const std::vector<CheckRecord>& checks,
                                                std::int64_t periodLength);
    // The same for summaries of shorter periods (hours into days).
    static std::vector<PeriodSummary> rollUp(const std::vector<PeriodSummary>& summaries,
                                             std::int64_t periodLength);

private:
    static std::int64_t floorTo(std::int64_t time, std::int64_t length) {
        const std::int64_t rest = time % length;
        return rest < 0 ? time - rest - length : time - rest;
    }
};

} // namespace tally
