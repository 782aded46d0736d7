#pragma once

#include "core/EventLog.h"

#include <string>
#include <vector>

namespace tally::test {

// An event log line without its time of day: what a test can compare exactly.
inline std::string messageOf(const std::string& line) {
    return line.substr(line.find(":> ") + 3);
}

inline std::vector<std::string> messagesOf(const EventLog& log) {
    std::vector<std::string> messages;
    for (const std::string& line : log.lines())
        messages.push_back(messageOf(line));
    return messages;
}

} // namespace tally::test
