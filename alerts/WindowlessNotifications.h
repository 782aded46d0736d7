#pragma once

#include "alerts/NotificationSender.h"
#include "support/UiWait.h"

#include <deque>
#include <memory>
#include <string>

namespace tally {

class EventLog;
class HttpClient;
class HttpRequest;
struct HttpResult;

// Gateway requests without the notification window: one at a time, in the
// order asked, each answer logged as the window logs it.
class WindowlessNotifications : public NotificationSender {
public:
    WindowlessNotifications(HttpClient& http, EventLog& log, UiWait wait);
    ~WindowlessNotifications() override;

    void sendGatewayRequest(const std::string& url) override;
    // Waits until every request asked for has its answer.
    void waitUntilNotificationHidden() override;

    bool busy() const { return request_ != nullptr; }

private:
    void startNext();
    void onFinished(const HttpResult& result);

    HttpClient& http_;
    EventLog& log_;
    UiWait wait_;
    std::unique_ptr<HttpRequest> request_;
    std::unique_ptr<HttpRequest> finished_; // ended in its own handler: let go later
    std::deque<std::string> pending_;
};

} // namespace tally
