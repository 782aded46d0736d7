/*
 * Shows the About box: a frameless, fixed-size widget that paints a cached picture and then writes
 * the release suffix over it in red on every paint. openAbout logs, blocks in the DialogHost,
 * centres the window on the primary screen and shows it. The picture, made of a gradient sky, four
 * lamp tiles, a title and captions, is built by the static artwork on the first paint and kept in
 * artwork_. Any mouse press hides the window without destroying it.
 */
#include "ui/AboutWindow.h"

#include "core/EventLog.h"
#include "ui/models/DialogHost.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>

namespace tally {

namespace {

// Colour of the release suffix, which is painted over the cached picture rather than baked into
// it.
const QColor kReleaseColour(255, 62, 62);
// Top left of the suffix text. Its x is also where the right-aligned "Version 2" box ends, so the
// two pieces read as one line: the box runs from x 200 with width 170 and ends at 370.
const QPoint kReleasePosition(370, 191);

void drawLamp(QPainter& painter, QPointF centre, qreal radius, const QColor& colour) {
    QRadialGradient glow(centre, radius * 2.2);
    glow.setColorAt(0, QColor(colour.red(), colour.green(), colour.blue(), 150));
    glow.setColorAt(1, QColor(colour.red(), colour.green(), colour.blue(), 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, radius * 2.2, radius * 2.2);
    // The highlight centre sits radius/3 up and to the left of the middle, about 4.7 px for radius
    // 14, so the bulb looks lit from the top left.
    QRadialGradient bulb(centre - QPointF(radius / 3, radius / 3), radius * 1.3);
    bulb.setColorAt(0, Qt::white);
    bulb.setColorAt(0.35, colour.lighter(130));
    bulb.setColorAt(1, colour.darker(160));
    painter.setBrush(bulb);
    painter.setPen(QPen(QColor(20, 24, 40), 1.5));
    painter.drawEllipse(centre, radius, radius);
}

} // namespace

// Qt::Dialog with no frame means there is no title bar, so closing it is left to the click handled
// in mousePressEvent.
AboutWindow::AboutWindow(EventLog& log, DialogHost& host, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint), log_(log), host_(host) {
    setWindowTitle(tr("About"));
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
}

void AboutWindow::openAbout() {
    log_.addToLog("ABOUT: Window Active");
    host_.waitWhileChecking();
    // primaryScreen can return null when there is no screen; the window then shows wherever it
    // already is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    // raise brings the window to the front when it is already open behind other windows.
    raise();
}

QPixmap AboutWindow::artwork() {
    QPixmap picture(kWidth, kHeight);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    // The gradient covers every pixel of the new pixmap before anything else is drawn, so no
    // uninitialised content shows.
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(28, 36, 72));
    sky.setColorAt(1, QColor(8, 10, 22));
    painter.fillRect(picture.rect(), sky);

    // A row of tiles as on the bar: answered, answered, failed, low on disk.
    const std::array<QColor, 4> tiles = {QColor(60, 200, 90), QColor(60, 200, 90),
                                         QColor(230, 50, 50), QColor(240, 190, 40)};
    // Tile centres fall at x 60, 104, 148 and 192 on the line y 62, each with radius 14.
    for (std::size_t index = 0; index < tiles.size(); ++index)
        drawLamp(painter, QPointF(60.0 + 44.0 * static_cast<double>(index), 62), 14, tiles[index]);

    painter.setPen(QPen(QColor(120, 140, 200), 1));
    painter.drawLine(24, 104, kWidth - 24, 104);

    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(40);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(240, 244, 255));
    painter.drawText(QRect(24, 110, kWidth - 48, 50), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Tally Lamp"));

    QFont small(QStringLiteral("Sans Serif"));
    small.setPixelSize(12);
    painter.setFont(small);
    painter.setPen(QColor(170, 180, 210));
    painter.drawText(QRect(26, 160, 300, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("Network device monitor"));
    // "Version 2" ends where the window writes the rest of the release number.
    painter.setPen(QColor(240, 244, 255));
    // The box is right-aligned and ends at kReleasePosition.x(), so the red suffix drawn later in
    // paintEvent continues this text.
    painter.drawText(QRect(200, kReleasePosition.y(), kReleasePosition.x() - 200, 16),
                     Qt::AlignRight | Qt::AlignVCenter, tr("Version 2"));
    painter.setPen(QColor(120, 130, 160));
    painter.drawText(QRect(26, 206, 340, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("Click anywhere to close"));
    return picture;
}

void AboutWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Painted on first show: most runs never open the window.
    if (artwork_.isNull())
        artwork_ = artwork();
    // The widget has a fixed size equal to the pixmap's, so the picture is drawn without scaling.
    painter.drawPixmap(rect(), artwork_);
    QFont release(QStringLiteral("Sans Serif"));
    release.setPixelSize(12);
    painter.setFont(release);
    painter.setPen(kReleaseColour);
    // A 30 x 16 box starting at (370, 191), left-aligned, so the suffix begins exactly where
    // "Version 2" ends.
    painter.drawText(QRect(kReleasePosition, QSize(kWidth - kReleasePosition.x(), 16)),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral(".22"));
}

// Hides rather than closes, so the cached artwork_ is reused the next time openAbout runs.
void AboutWindow::mousePressEvent(QMouseEvent*) {
    hide();
}

} // namespace tally
