#include "core/EventLog.h"

#include "platform/Clock.h"
#include "support/ControlEscapes.h"
#include "support/TimeText.h"

namespace tally {

void EventLog::addToLog(std::string_view message) {
    std::string line = timeOfDayText(clock_.localNow());
    line += ":> ";
    // One event is one line, whatever its text came from.
    line += escapeControlCharacters(message);
    line += '.';
    if (lines_.size() >= kMaxLines)
        lines_.erase(lines_.begin(),
                     lines_.begin() + static_cast<long>(lines_.size() - kMaxLines + 1));
    lines_.push_back(std::move(line));
    if (lineAdded_)
        lineAdded_(lines_.back());
}

} // namespace tally
