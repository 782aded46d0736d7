/*
 * Accumulates checks, or whole summaries of shorter periods, into counts, checked and up seconds,
 * and round trips. Round trips keep a sum over answered echoes so that averages stay exact across
 * merges, and verdict derives one outcome from the counts.
 */
#include "history/PeriodSummary.h"

#include <algorithm>
#include <cmath>

namespace tally {

void PeriodSummary::add(const CheckRecord& check) {
    ++checks;
    sent += check.sent;
    lost += check.lost;
    switch (check.verdict) {
    case Verdict::Up:
        secondsChecked += check.intervalSeconds;
        secondsUp += check.intervalSeconds;
        break;
    case Verdict::Failed:
        ++failures;
        secondsChecked += check.intervalSeconds;
        break;
    // Neither says anything of the device itself: no checked time.
    case Verdict::NotAttempted:
    case Verdict::Unreachable:
        ++notAttempted;
        break;
    }
    if (check.roundTrips) {
        // A check with round trips counts at least one echo, so its average always enters the
        // total: avgUs 2000 with 3 answered adds 6000.
        const int answeredEchoes = std::max(1, check.answered());
        addRoundTrips(*check.roundTrips, answeredEchoes,
                      static_cast<double>(check.roundTrips->avgUs) * answeredEchoes);
    }
}

void PeriodSummary::merge(const PeriodSummary& other) {
    checks += other.checks;
    failures += other.failures;
    notAttempted += other.notAttempted;
    sent += other.sent;
    lost += other.lost;
    secondsChecked += other.secondsChecked;
    secondsUp += other.secondsUp;
    if (other.roundTrips)
        addRoundTrips(*other.roundTrips, std::max<std::int64_t>(1, other.answered),
                      other.roundTripTotalUs);
}

void PeriodSummary::addRoundTrips(const RoundTrips& trips, std::int64_t answeredEchoes,
                                  double totalUs) {
    if (!roundTrips) {
        roundTrips = trips;
    } else {
        roundTrips->minUs = std::min(roundTrips->minUs, trips.minUs);
        roundTrips->maxUs = std::max(roundTrips->maxUs, trips.maxUs);
    }
    // The average is recomputed from the running total: 6000 over 3 echoes plus 4000 over 1 gives
    // 10000/4, so 2500.
    answered += answeredEchoes;
    roundTripTotalUs += totalUs;
    roundTrips->avgUs =
        static_cast<std::uint32_t>(std::llround(roundTripTotalUs / static_cast<double>(answered)));
}

Verdict PeriodSummary::verdict() const {
    // Any failure wins over not-attempted checks, and a summary with zero checks counts as all not
    // attempted.
    if (failures > 0)
        return Verdict::Failed;
    if (notAttempted == checks)
        return Verdict::NotAttempted;
    return Verdict::Up;
}

} // namespace tally
