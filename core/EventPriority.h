#pragma once

#include <string>
#include <string_view>

namespace tally {

// How serious an event-log line is, as a syslog priority for the journal:
// failures 3, warnings 4, everything else 6.
class EventPriority {
public:
    static constexpr int kFailure = 3;
    static constexpr int kWarning = 4;
    static constexpr int kInformation = 6;

    // message: the line without its time of day.
    static int of(std::string_view message);
    // "<N>" before the line, the prefix the journal reads as the level.
    static std::string prefixed(std::string_view message);
};

} // namespace tally
