/*
 * Keeps one open outage per device and host pair in a map: restoreOpen seeds it at startup,
 * observe opens or closes entries as checks arrive, and openOutageOf reads it. Only two cases
 * change anything: a Failed check with nothing open, and an Up check with an outage open.
 */
#include "history/OutageTracker.h"

namespace tally {

void OutageTracker::restoreOpen(const OutageRecord& outage) {
    // A closed outage is ignored, and a second open one for the same pair replaces the first.
    if (!outage.end)
        open_.insert_or_assign(Key{outage.device, outage.host}, outage);
}

std::optional<OutageTracker::Change> OutageTracker::observe(const CheckRecord& check) {
    Key key{check.device, check.host};
    const auto found = open_.find(key);
    if (check.verdict == Verdict::Failed && found == open_.end()) {
        OutageRecord outage{check.device, check.host, check.time, std::nullopt, check.reason};
        open_.emplace(std::move(key), outage);
        return Change{Change::Kind::Opened, std::move(outage)};
    }
    if (check.verdict == Verdict::Up && found != open_.end()) {
        OutageRecord outage = std::move(found->second);
        open_.erase(found);
        outage.end = check.time;
        return Change{Change::Kind::Closed, std::move(outage)};
    }
    return std::nullopt;
}

std::optional<OutageRecord> OutageTracker::openOutageOf(const std::string& device,
                                                        const std::string& host) const {
    const auto found = open_.find(Key{device, host});
    if (found == open_.end())
        return std::nullopt;
    return found->second;
}

} // namespace tally
