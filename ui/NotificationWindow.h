#pragma once

#include "alerts/NotificationSender.h"
#include "support/UiWait.h"

#include <deque>
#include <memory>
#include <string>

#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace tally {

class EventLog;
class HttpClient;
class HttpRequest;
struct HttpResult;

// "Notification": a small tool window shown while gateway requests run. It
// logs each answer ("NOTIFICATION: Success" or "NOTIFICATION: Failed") and
// hides itself a second after the last one. A request made while another is
// under way waits its turn instead of cancelling it.
class NotificationWindow : public QWidget, public NotificationSender {
    Q_OBJECT

public:
    NotificationWindow(HttpClient& http, EventLog& log, UiWait wait, QWidget* parent = nullptr);
    ~NotificationWindow() override;

    void sendGatewayRequest(const std::string& url) override;
    void waitUntilNotificationHidden() override;

    QProgressBar* progressBar() const { return bar_; }
    const QTimer& hideTimer() const { return hideTimer_; }

private:
    void startNext();
    void onProgress(std::int64_t received);
    void onFinished(const HttpResult& result);
    void onHideTimer();
    void centreOnScreen();

    HttpClient& http_;
    EventLog& log_;
    UiWait wait_;
    QLabel* caption_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QTimer hideTimer_;
    std::unique_ptr<HttpRequest> request_;
    bool busy_ = false;
    std::deque<std::string> pending_;
};

} // namespace tally
