#pragma once

#include "alerts/NotificationSender.h"
#include "support/UiWait.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace tally {

class EventLog;
class HttpClient;
class HttpRequest;
struct HttpResult;

// The gateway requests of a session: one at a time, in the order asked, each
// answer logged. The service sends through it as it is; the bar's
// notification window sends through it too and observes it to show progress.
class WindowlessNotifications : public NotificationSender {
public:
    // What a window showing the requests hears.
    class Observer {
    public:
        virtual ~Observer() = default;
        // Bytes of the current answer so far.
        virtual void answerProgress(std::int64_t received) = 0;
        // The last request asked for has its answer.
        virtual void allAnswered() = 0;
    };

    WindowlessNotifications(HttpClient& http, EventLog& log, UiWait wait);
    ~WindowlessNotifications() override;

    void sendGatewayRequest(const std::string& url) override;
    // Waits until every request asked for has its answer.
    void waitUntilNotificationHidden() override;

    bool busy() const { return request_ != nullptr; }
    std::size_t waiting() const { return pending_.size(); }
    // How long one request may take at most.
    int timeoutMs() const;
    // Null: nobody watches.
    void setObserver(Observer* observer) { observer_ = observer; }

private:
    void startNext();
    void onFinished(const HttpResult& result);

    HttpClient& http_;
    EventLog& log_;
    UiWait wait_;
    std::unique_ptr<HttpRequest> request_;
    std::unique_ptr<HttpRequest> finished_; // ended in its own handler: let go later
    std::deque<std::string> pending_;
    Observer* observer_ = nullptr;
};

} // namespace tally
