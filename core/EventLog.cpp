#include "core/EventLog.h"

#include "platform/Clock.h"
#include "support/TimeText.h"

namespace tally {

void EventLog::addToLog(std::string_view message, int priority) {
    std::string line = timeOfDayText(clock_.localNow());
    line += ":> ";
    line += message;
    line += '.';
    if (lines_.size() >= kMaxLines)
        lines_.erase(lines_.begin(),
                     lines_.begin() + static_cast<long>(lines_.size() - kMaxLines + 1));
    lines_.push_back(std::move(line));
    if (lineAdded_)
        lineAdded_(lines_.back(), priority);
}

} // namespace tally
