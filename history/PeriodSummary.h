#pragma once

#include "history/CheckRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tally {

// The checks of one device over an hour or a day, as the history keeps them
// once the single checks are gone. Summaries of the same device add up:
// the day of 24 hours holds exactly their sums.
struct PeriodSummary {
    std::int64_t start = 0;         // seconds since 1970 UTC, a whole hour or day
    std::int64_t lengthSeconds = 0; // 3600 or 86400
    std::string device;
    std::string host;
    std::int64_t checks = 0;
    std::int64_t failures = 0;
    std::int64_t notAttempted = 0; // and unreachable: checks that do not count as checked
    std::int64_t sent = 0;
    std::int64_t lost = 0;
    // Over the answered echoes; the average weighted by their number.
    std::optional<RoundTrips> roundTrips = std::nullopt;
    std::int64_t answered = 0;
    // Their sum, so that averages of averages are exact; a summary read
    // back from its average and count has it as their product.
    double roundTripTotalUs = 0;
    std::int64_t secondsChecked = 0; // time covered by attempted checks
    std::int64_t secondsUp = 0;      // of which the device answered

    void add(const CheckRecord& check);
    void merge(const PeriodSummary& other);

    // "up" when every attempted check answered, "failed" when any failed,
    // "not_attempted" when none was attempted.
    Verdict verdict() const;

    friend bool operator==(const PeriodSummary&, const PeriodSummary&) = default;

private:
    void addRoundTrips(const RoundTrips& trips, std::int64_t answeredEchoes, double totalUs);
};

} // namespace tally
