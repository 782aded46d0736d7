/*
 * Turns a gateway answer into a log line and priority, and scales download progress for the bar.
 */
#include "alerts/NotificationOutcome.h"

#include "core/EventPriority.h"

#include <algorithm>

namespace tally {

const char* NotificationOutcome::logMessage(bool answered, const std::string& body) {
    const std::string firstLine = body.substr(0, body.find_first_of("\r\n"));
    return answered && firstLine == "Success" ? kSuccessLine : kFailedLine;
}

int NotificationOutcome::logPriority(bool answered, const std::string& body) {
    // Comparing pointers works because logMessage only ever returns one of the two constants.
    return logMessage(answered, body) == kFailedLine ? EventPriority::kFailure
                                                     : EventPriority::kInformation;
}

int NotificationOutcome::progressBarValue(std::int64_t progress) {
    if (progress <= 0)
        return -1;
    // For example, 150 gives 75, and 300 is held at 100.
    return static_cast<int>(std::min<std::int64_t>(progress / 2, 100));
}

} // namespace tally
