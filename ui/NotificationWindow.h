#pragma once

#include "alerts/NotificationSender.h"
#include "alerts/WindowlessNotifications.h"
#include "support/UiWait.h"

#include <cstdint>
#include <string>

#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace tally {

// "Notification": a small tool window shown while the session's gateway
// requests run. The queue sends them one at a time and logs each answer
// ("NOTIFICATION: Success" or "NOTIFICATION: Failed"); the window shows the
// progress and hides itself a second after the last answer.
class NotificationWindow : public QWidget,
                           public NotificationSender,
                           private WindowlessNotifications::Observer {
    Q_OBJECT

public:
    NotificationWindow(WindowlessNotifications& queue, UiWait wait, QWidget* parent = nullptr);
    ~NotificationWindow() override;

    void sendGatewayRequest(const std::string& url) override;
    void waitUntilNotificationHidden() override;

    QProgressBar* progressBar() const { return bar_; }
    const QTimer& hideTimer() const { return hideTimer_; }

private:
    // WindowlessNotifications::Observer
    void answerProgress(std::int64_t received) override;
    void allAnswered() override;

    void onHideTimer();
    void centreOnScreen();

    WindowlessNotifications& queue_;
    UiWait wait_;
    QLabel* caption_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QTimer hideTimer_;
};

} // namespace tally
