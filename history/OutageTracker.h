#pragma once

#include "history/CheckRecord.h"
#include "history/OutageRecord.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tally {

// Turns each device's sequence of verdicts into outages: one opens when a
// device's check fails while none is open, and closes at the first check it
// answers. A check that was not attempted, or of a device unreachable behind
// a failed one, says nothing and changes nothing.
class OutageTracker {
public:
    struct Change {
        enum class Kind { Opened, Closed };
        Kind kind = Kind::Opened;
        OutageRecord outage; // as it is after the change

        friend bool operator==(const Change&, const Change&) = default;
    };

    // An outage still open when the program last stopped.
    void restoreOpen(const OutageRecord& outage);
    // The change the check makes, if any.
    std::optional<Change> observe(const CheckRecord& check);

    std::optional<OutageRecord> openOutageOf(const std::string& device,
                                             const std::string& host) const;
    std::size_t openCount() const { return open_.size(); }

private:
    using Key = std::pair<std::string, std::string>;
    std::map<Key, OutageRecord> open_;
};

} // namespace tally
