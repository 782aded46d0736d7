#include "core/EventLog.h"

#include "platform/Clock.h"

#include <array>
#include <cstdio>

namespace tally {

namespace {

std::string timeOfDay(const LocalTime& now) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%02d:%02d:%02d", now.hour, now.minute, now.second);
    return text.data();
}

} // namespace

void EventLog::addToLog(std::string_view message) {
    std::string line = timeOfDay(clock_.localNow());
    line += ":> ";
    line += message;
    line += '.';
    lines_.push_back(std::move(line));
    if (lineAdded_)
        lineAdded_(lines_.back());
}

} // namespace tally
