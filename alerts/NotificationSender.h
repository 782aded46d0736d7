#pragma once

#include <string>

namespace tally {

// The notification window: performs one gateway request while it is shown
// and logs the outcome; it hides itself a second after the answer.
class NotificationSender {
public:
    virtual ~NotificationSender() = default;
    // Shows the window and starts a plain GET of url.
    virtual void sendGatewayRequest(const std::string& url) = 0;
    // Keeps the user interface running until the window is hidden again (or
    // the program is quitting).
    virtual void waitUntilNotificationHidden() = 0;
};

} // namespace tally
