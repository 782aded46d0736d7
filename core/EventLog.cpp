/*
 * Stamps each message with the local time of day, keeps the lines and their priorities in two
 * parallel vectors capped at kMaxLines, and calls the handler after each append.
 */
#include "core/EventLog.h"

#include "platform/Clock.h"
#include "support/ControlEscapes.h"
#include "support/TimeText.h"

namespace tally {

void EventLog::addToLog(std::string_view message, int priority) {
    std::string line = timeOfDayText(clock_.localNow());
    line += ":> ";
    // One event is one line, whatever its text came from.
    line += escapeControlCharacters(message);
    line += '.';
    // Drops from the front so that, with the new line, exactly kMaxLines remain; priorities are
    // dropped in step so indexes stay aligned.
    if (lines_.size() >= kMaxLines) {
        const auto dropped = static_cast<long>(lines_.size() - kMaxLines + 1);
        lines_.erase(lines_.begin(), lines_.begin() + dropped);
        priorities_.erase(priorities_.begin(), priorities_.begin() + dropped);
    }
    lines_.push_back(std::move(line));
    priorities_.push_back(priority);
    if (lineAdded_)
        lineAdded_(lines_.back(), priority);
}

} // namespace tally
