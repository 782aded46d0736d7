#include "ui/NotificationWindow.h"

#include "alerts/NotificationOutcome.h"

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

NotificationWindow::NotificationWindow(WindowlessNotifications& queue, UiWait wait, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), queue_(queue), wait_(std::move(wait)) {
    queue_.setObserver(this);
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

NotificationWindow::~NotificationWindow() {
    queue_.setObserver(nullptr);
}

void NotificationWindow::sendGatewayRequest(const std::string& url) {
    hideTimer_.stop();
    centreOnScreen();
    show();
    queue_.sendGatewayRequest(url);
}

void NotificationWindow::answerProgress(std::int64_t received) {
    const int value = NotificationOutcome::progressBarValue(received);
    if (value >= 0)
        bar_->setValue(value);
}

void NotificationWindow::allAnswered() {
    bar_->setValue(100);
    hideTimer_.start();
}

void NotificationWindow::onHideTimer() {
    hide();
    hideTimer_.stop();
    bar_->setValue(0);
}

void NotificationWindow::waitUntilNotificationHidden() {
    const qint64 perRequest = queue_.timeoutMs() + NotificationOutcome::kHideDelayMs;
    const qint64 limit = static_cast<qint64>(queue_.waiting() + 1) * perRequest + kWaitMarginMs;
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
