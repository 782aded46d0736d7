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
    case Verdict::NotAttempted:
        ++notAttempted;
        break;
    }
    if (check.roundTrips)
        addRoundTrips(*check.roundTrips, std::max(1, check.answered()));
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
        addRoundTrips(*other.roundTrips, std::max<std::int64_t>(1, other.answered));
}

void PeriodSummary::addRoundTrips(const RoundTrips& trips, std::int64_t answeredEchoes) {
    if (!roundTrips) {
        roundTrips = trips;
        answered = answeredEchoes;
        return;
    }
    roundTrips->minUs = std::min(roundTrips->minUs, trips.minUs);
    roundTrips->maxUs = std::max(roundTrips->maxUs, trips.maxUs);
    const double total = static_cast<double>(roundTrips->avgUs) * static_cast<double>(answered) +
                         static_cast<double>(trips.avgUs) * static_cast<double>(answeredEchoes);
    answered += answeredEchoes;
    roundTrips->avgUs =
        static_cast<std::uint32_t>(std::llround(total / static_cast<double>(answered)));
}

Verdict PeriodSummary::verdict() const {
    if (failures > 0)
        return Verdict::Failed;
    if (notAttempted == checks)
        return Verdict::NotAttempted;
    return Verdict::Up;
}

} // namespace tally
