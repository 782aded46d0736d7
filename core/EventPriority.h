#pragma once

#include <string>
#include <string_view>

namespace tally {

// How serious an event-log line is, given by whoever adds the line, as a
// syslog priority for the journal: failures 3, warnings 4, the rest 6.
class EventPriority {
public:
    static constexpr int kFailure = 3;
    static constexpr int kWarning = 4;
    static constexpr int kInformation = 6;

    // "<N>" before the line, the prefix the journal reads as the level.
    static std::string prefixed(int priority, std::string_view message);
};

} // namespace tally
