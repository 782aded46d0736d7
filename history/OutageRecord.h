#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tally {

// A time a device did not answer: from its first failed check to the first
// check it answered again, or still open.
struct OutageRecord {
    std::string device;
    std::string host;
    std::int64_t start = 0;          // seconds since 1970 UTC
    std::optional<std::int64_t> end; // none while it lasts
    std::string reason;              // of its first failed check
    // When the user acknowledged it, seconds since 1970 UTC; none if never.
    std::optional<std::int64_t> acknowledged = std::nullopt;

    // Up to now for an open outage.
    std::int64_t durationSeconds(std::int64_t now) const { return end.value_or(now) - start; }

    friend bool operator==(const OutageRecord&, const OutageRecord&) = default;
};

} // namespace tally
