#include "ui/DeviceTipWindow.h"

#include "ui/QtText.h"
#include "ui/ScreenAreas.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace tally {

namespace {

const QColor kOrange(218, 125, 22);
const QColor kPanel(251, 254, 184);
const QColor kGaugeBar(255, 128, 128);
const QColor kGaugeFree(128, 255, 128);

QFont arial(int points, bool bold) {
    QFont font(QStringLiteral("Arial"), points);
    font.setBold(bold);
    return font;
}

} // namespace

DeviceTipWindow::DeviceTipWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    resize(119, 68);
    closeTimer_.setInterval(kCloseTimerMs);
    connect(&closeTimer_, &QTimer::timeout, this, [this] { closeTip(true); });
}

void DeviceTipWindow::showTip(const std::string& tipData, QRect tileInBar, QPoint barTopLeft,
                              QPoint pointer) {
    ++showCount_; // stops a shrink that is under way
    contents_ = TipContents(tipData);
    const int nameWidth =
        QFontMetrics(arial(8, true)).horizontalAdvance(toQString(contents_.name()));
    const int hostWidth =
        QFontMetrics(arial(8, false)).horizontalAdvance(toQString(contents_.host()));
    layout_ = TipContents::layout(
        nameWidth, hostWidth, {tileInBar.x(), tileInBar.y(), tileInBar.width(), tileInBar.height()},
        {barTopLeft.x(), barTopLeft.y(), 0, 0}, pointer.x(), pointer.y());
    // Beside a bar at a screen edge the tip would hang off the screen.
    const QPoint click = barTopLeft + tileInBar.topLeft() + pointer;
    if (const auto area = ScreenPlacement::workAreaAt(click.x(), click.y(), currentScreenAreas()))
        layout_.window = ScreenPlacement::keptInside(layout_.window, *area);
    setGeometry(layout_.window.left, layout_.window.top, layout_.window.width,
                layout_.window.height);
    if (!closeTimer_.isActive())
        closeTimer_.start();
    show();
    update();
    if (contents_.freeSpaceKnown()) {
        Q_EMIT freeSpaceShown();
        raise();
        activateWindow();
    }
}

QRect DeviceTipWindow::gaugeRect() const {
    return {8, 36, layout_.gaugeWidth, 15};
}

void DeviceTipWindow::closeTip(bool fromTimer) {
    if (fromTimer && geometry().adjusted(0, 0, 1, 1).contains(QCursor::pos()))
        return;
    shrinkAndHide();
}

void DeviceTipWindow::shrinkAndHide() {
    const int shownAs = showCount_;
    QRect place = geometry();
    while (place.height() >= 2) {
        place.setTop(place.top() + 1);
        place.setHeight(place.height() - 1); // the top moved down one already
        setGeometry(place);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (showCount_ != shownAs)
            return; // shown again meanwhile, at full size
        place = geometry();
    }
    closeTimer_.stop();
    hide();
    Q_EMIT closed();
}

void DeviceTipWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kOrange);
    painter.fillRect(QRect(1, 2, layout_.panelWidth, TipContents::kPanelHeight), kPanel);
    painter.setPen(Qt::black);
    painter.setFont(arial(8, true));
    painter.drawText(QPoint(8, 6 + painter.fontMetrics().ascent()), toQString(contents_.name()));
    painter.setFont(arial(8, false));
    painter.drawText(QPoint(8, 20 + painter.fontMetrics().ascent()), toQString(contents_.host()));
    const QRect gauge = gaugeRect();
    painter.fillRect(gauge, contents_.freeSpaceKnown() ? kGaugeFree : kOrange);
    painter.fillRect(QRect(gauge.topLeft(),
                           QSize(gauge.width() * contents_.gaugePercent() / 100, gauge.height())),
                     kGaugeBar);
    painter.drawText(gauge, Qt::AlignCenter, QString::number(contents_.gaugePercent()) + u'%');
    painter.setFont(arial(6, false));
    painter.drawText(QRect(8, 51, layout_.freeTextWidth, 10), Qt::AlignCenter,
                     toQString(contents_.freeSpaceText()));
}

void DeviceTipWindow::mouseReleaseEvent(QMouseEvent* event) {
    // The gauge does not react to clicks; the panel and the texts close.
    if (!gaugeRect().contains(event->position().toPoint()))
        closeTip(false);
}

} // namespace tally
