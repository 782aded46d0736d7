#pragma once

#include <cstdint>
#include <string>

namespace tally {

// What the notification window makes of a gateway answer and of progress.
class NotificationOutcome {
public:
    static constexpr const char* kSuccessLine = "NOTIFICATION: Success";
    static constexpr const char* kFailedLine = "NOTIFICATION: Failed";
    static constexpr int kHideDelayMs = 1000;

    // Success only when the answer arrived and the first line of its text is
    // exactly "Success"; an empty answer has no first line and fails.
    static const char* logMessage(bool answered, const std::string& body);
    // A failure is logged as one (EventPriority).
    static int logPriority(bool answered, const std::string& body);

    // The bar shows the progress value halved, within its range 0..100; a
    // value of 0 or less leaves the bar as it is (nothing returned: -1).
    static int progressBarValue(std::int64_t progress);
};

} // namespace tally
