/*
 * Sends gateway requests one at a time while a small always-on-top window shows the running
 * request's progress. URLs queue in pending_. onFinished logs each outcome and either schedules
 * the next request or starts the hide timer, whose handler hides the window and resets the bar.
 * waitUntilNotificationHidden spins the event loop until that happens, within a time limit.
 */
#include "ui/NotificationWindow.h"

#include "alerts/NotificationOutcome.h"
#include "core/EventLog.h"
#include "platform/HttpClient.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace tally {

namespace {

// Beyond the client's own time-out: the hide delay and a safety margin.
constexpr qint64 kWaitMarginMs = 5'000;

} // namespace

NotificationWindow::NotificationWindow(HttpClient& http, EventLog& log, UiWait wait,
                                       QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), http_(http), log_(log),
      wait_(std::move(wait)) {
    setWindowTitle(tr("Notification"));
    caption_ = new QLabel(tr("Sending Notification"), this);
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    caption_->setAlignment(Qt::AlignCenter);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption_);
    layout->addWidget(bar_);

    hideTimer_.setInterval(NotificationOutcome::kHideDelayMs);
    connect(&hideTimer_, &QTimer::timeout, this, &NotificationWindow::onHideTimer);
}

NotificationWindow::~NotificationWindow() = default;

void NotificationWindow::sendGatewayRequest(const std::string& url) {
    hideTimer_.stop();
    centreOnScreen();
    show();
    pending_.push_back(url);
    // busy_ stops a second request from starting while one runs; the queued URL is taken up when
    // the running one finishes.
    if (!busy_)
        startNext();
}

void NotificationWindow::startNext() {
    busy_ = true;
    // Called only with pending_ non-empty, since front() on an empty deque is undefined.
    const std::string url = pending_.front();
    pending_.pop_front();
    request_ = http_.get(
        url, [this](std::int64_t received, std::int64_t) { onProgress(received); },
        [this](const HttpResult& result) { onFinished(result); });
}

void NotificationWindow::onProgress(std::int64_t received) {
    const int value = NotificationOutcome::progressBarValue(received);
    if (value >= 0)
        bar_->setValue(value);
}

void NotificationWindow::onFinished(const HttpResult& result) {
    busy_ = false;
    log_.addToLog(NotificationOutcome::logMessage(result.ok, result.body),
                  NotificationOutcome::logPriority(result.ok, result.body));
    bar_->setValue(100);
    if (!pending_.empty()) {
        // Started from the event loop, not from within the finished request.
        QTimer::singleShot(0, this, [this] {
            // Checked again because a request sent before this runs may already have started the
            // next one.
            if (!busy_ && !pending_.empty())
                startNext();
        });
        return;
    }
    hideTimer_.start();
}

void NotificationWindow::onHideTimer() {
    hide();
    // The timer is not single-shot, so it is stopped here and the window hides only once.
    hideTimer_.stop();
    bar_->setValue(0);
}

void NotificationWindow::waitUntilNotificationHidden() {
    const qint64 perRequest = http_.timeoutMs() + NotificationOutcome::kHideDelayMs;
    // Each queued request and the running one may take the client's time-out plus the hide delay.
    // With 30 000 and 1 000 ms and two requests queued, the wait ends after at most 98 000 ms.
    const qint64 limit = static_cast<qint64>(pending_.size() + 1) * perRequest + kWaitMarginMs;
    QElapsedTimer elapsed;
    elapsed.start();
    while (isVisible() && !wait_.quitting() && elapsed.elapsed() < limit)
        wait_.processEventsOnce();
}

void NotificationWindow::centreOnScreen() {
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace tally
