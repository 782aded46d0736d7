/*
 * Draws the device tip and decides its size and place. showTip() collects the contents, failure
 * reason, quiet lines, menu and fonts, then builds the layout in stages: TipContents lays out the
 * panel from text widths, the latency strip may widen and lengthen the window, the history lines
 * are appended below, and the whole window is kept inside the screen's work area. paintEvent()
 * paints from layout_ and stripLayout_, with texts() supplying every text and its rectangle. The
 * tip closes on a timer tick when the pointer has left it, or at once on a click or a menu
 * command. shrinkAndHide() animates the close, and showCount_ lets a new showTip() cut that
 * animation short.
 */
#include "ui/DeviceTipWindow.h"

#include "ui/LogicTexts.h"
#include "ui/QtText.h"
#include "ui/ScreenAreas.h"
#include "ui/models/SkinCatalog.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace tally {

namespace {

// The frame colour; it also fills the gauge when the free space is not known.
const QColor kOrange(218, 125, 22);
const QColor kPanel(251, 254, 184);
const QColor kGaugeBar(255, 128, 128);
const QColor kGaugeFree(128, 255, 128);
// The strip's chart, and its bars for a skin without clear tile colours.
const QColor kChartBack(255, 255, 240);
const QColor kChartLine(218, 125, 22, 110);
// Bar colours used until useSkin() supplies the skin's own.
const LatencyStrip::Rgb kAnsweredFallback{40, 160, 60};
const LatencyStrip::Rgb kFailedFallback{210, 40, 40};
// The uptime and last-outage lines under the strip.
constexpr int kLeastHistoryLineHeight = 10;
constexpr int kHistoryInset = 8;
// The tip's texts are 8 and 6 points beside a desktop font of 9 points, and
// keep those proportions to whatever font the desktop has.
constexpr qreal kDesktopPoints = 9;
constexpr qreal kTextPoints = 8;
constexpr qreal kSmallPoints = 6;

// The share is points over 9: a 10-point desktop font gives 8.9-point title and text fonts. A
// 12-pixel font gives a small font of round(12 × 6 / 9) = 8 pixels, and a pixel-sized font never
// drops below 1 pixel.
QFont scaledFont(QFont font, qreal points, bool bold) {
    const qreal share = points / kDesktopPoints;
    // Qt reports a point size of -1 for a font sized in pixels, which is why only a positive point
    // size is scaled.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * share);
    else // a font sized in pixels
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * share)));
    font.setBold(bold);
    return font;
}

QRect toQRect(const PixelRect& rect) {
    return {rect.left, rect.top, rect.width, rect.height};
}

QColor toQColor(const LatencyStrip::Rgb& rgb) {
    return {rgb.red, rgb.green, rgb.blue};
}

// The colour a tile bitmap of the skin signals with, or the fallback.
QColor skinColour(const SkinCatalog& skin, Orientation orientation, const char* bitmap,
                  LatencyStrip::Rgb fallback) {
    // With no path, or a file that fails to load, the image stays null with no pixels, and
    // signalColour() receives an empty list together with the fallback.
    QImage image;
    if (const auto path = skin.bitmapPath(orientation, bitmap))
        image.load(toQString(*path));
    std::vector<LatencyStrip::Rgb> pixels;
    pixels.reserve(static_cast<std::size_t>(image.width() * image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            pixels.push_back({qRed(pixel), qGreen(pixel), qBlue(pixel)});
        }
    return toQColor(LatencyStrip::signalColour(pixels, fallback));
}

} // namespace

DeviceTipWindow::DeviceTipWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    resize(119, 68);
    answered_ = toQColor(kAnsweredFallback);
    failed_ = toQColor(kFailedFallback);
    closeTimer_.setInterval(kCloseTimerMs);
    // closeTip(true) returns while the pointer is over the tip, and the timer keeps ticking every
    // 2.5 seconds until it is not.
    connect(&closeTimer_, &QTimer::timeout, this, [this] { closeTip(true); });
    menu_ = new QMenu(this);
    // The pointer is on the menu, not the tip, while it is open.
    connect(menu_, &QMenu::aboutToShow, &closeTimer_, &QTimer::stop);
    // The timer restarts only if the tip is still shown when the menu closes.
    connect(menu_, &QMenu::aboutToHide, this, [this] {
        if (isVisible())
            closeTimer_.start();
    });
}

void DeviceTipWindow::showTip(const DiskFigures& disk, QRect tileInBar, QPoint barTopLeft,
                              QPoint pointer, const std::deque<LatencyHistory::Check>& checks,
                              const std::string& failureReason,
                              const std::vector<std::string>& historyLines, const QuietTip& quiet) {
    // shrinkAndHide() compares this count with the value it saved at its start.
    ++showCount_; // stops a shrink that is under way
    // contents_ is set before fillMenu(), which captures contents_.name(). chooseFonts() runs
    // before the font metrics below are taken.
    contents_ = TipContents(disk);
    reason_ = toQString(failureReason);
    quietLines_.clear();
    for (const std::string& line : quiet.lines())
        quietLines_ << LogicTexts::shown(line);
    fillMenu(quiet);
    chooseFonts();
    const QFontMetrics title(titleFont_);
    const QFontMetrics text(textFont_);
    const QFontMetrics small(smallFont_);
    // A translated free-space text may be wider than a short name: the panel
    // grows rather than cutting it.
    const int otherWidth = std::max(
        {text.horizontalAdvance(toQString(contents_.host())), text.horizontalAdvance(gaugeText()),
         small.horizontalAdvance(shownFreeSpace()), small.horizontalAdvance(reason_)});
    // The reason's row pushes the disk figures (and the strip) down.
    layout_ =
        TipContents::layout({title.horizontalAdvance(toQString(contents_.name())), otherWidth,
                             title.height(), text.height(), small.height(), !reason_.isEmpty()},
                            {tileInBar.x(), tileInBar.y(), tileInBar.width(), tileInBar.height()},
                            {barTopLeft.x(), barTopLeft.y(), 0, 0}, pointer.x(), pointer.y());
    // No checks give an empty strip, which is then neither laid out into the painting nor drawn.
    strip_ = LatencyStrip(checks);
    stripLayout_ = strip_.layout({layout_.window.width, layout_.window.height},
                                 small.horizontalAdvance(toQString(strip_.scaleText())),
                                 small.horizontalAdvance(shownLine()), small.height());
    // The window grows to hold the strip's window.
    layout_.window = LatencyStrip::grown(layout_.window, stripLayout_.window);
    // The history lines are placed after the strip has grown the window, so they start below it.
    placeHistoryLines(historyLines);
    // Beside a bar at a screen edge the tip would hang off the screen.
    const QPoint click = barTopLeft + tileInBar.topLeft() + pointer;
    // When no work area contains that point, the window is left where the layout put it.
    if (const auto area = ScreenPlacement::workAreaAt(click.x(), click.y(), currentScreenAreas()))
        layout_.window = ScreenPlacement::keptInside(layout_.window, *area);
    setGeometry(layout_.window.left, layout_.window.top, layout_.window.width,
                layout_.window.height);
    // A timer that is already running is not restarted, so calling showTip() again keeps the
    // current tick schedule.
    if (!closeTimer_.isActive())
        closeTimer_.start();
    show();
    update();
    // Only a tip that shows the free space emits the signal, comes to the front and takes focus.
    if (contents_.freeSpaceKnown()) {
        Q_EMIT freeSpaceShown();
        raise();
        activateWindow();
    }
}

// The application's font, as the user's desktop sets it, at the tip's sizes.
void DeviceTipWindow::chooseFonts() {
    titleFont_ = scaledFont(font(), kTextPoints, true);
    textFont_ = scaledFont(font(), kTextPoints, false);
    smallFont_ = scaledFont(font(), kSmallPoints, false);
}

// A gauge percent of 42 reads "42%".
QString DeviceTipWindow::gaugeText() const {
    return QString::number(contents_.gaugePercent()) + u'%';
}

QString DeviceTipWindow::shownFreeSpace() const {
    return LogicTexts::shown(contents_.freeSpaceText());
}

QString DeviceTipWindow::shownLine() const {
    return LogicTexts::shown(strip_.line());
}

QRect DeviceTipWindow::gaugeRect() const {
    return toQRect(layout_.gauge);
}

QRect DeviceTipWindow::chartRect() const {
    // Without a strip the chart is an empty rectangle.
    return strip_.empty() ? QRect() : toQRect(stripLayout_.chart);
}

void DeviceTipWindow::useSkin(const SkinCatalog& skin, Orientation orientation) {
    // The answered colour comes from the skin's "OK.bmp" tile and the failed colour from its
    // "Dead.bmp" tile.
    answered_ = skinColour(skin, orientation, "OK.bmp", kAnsweredFallback);
    failed_ = skinColour(skin, orientation, "Dead.bmp", kFailedFallback);
    update();
}

void DeviceTipWindow::closeTip(bool fromTimer) {
    // Adjusting by one counts the pixel just past the right and bottom edges as inside.
    if (fromTimer && geometry().adjusted(0, 0, 1, 1).contains(QCursor::pos()))
        return;
    shrinkAndHide();
}

void DeviceTipWindow::shrinkAndHide() {
    const int shownAs = showCount_;
    QRect place = geometry();
    while (place.height() >= 2) {
        // Each step takes one pixel off the top and one off the bottom: a 68-pixel tip reaches 0
        // after 34 steps, about 170 ms at 5 ms a step.
        place.setTop(place.top() + 1);
        place.setHeight(place.height() - 1); // the top moved down one already
        setGeometry(place);
        QElapsedTimer waited;
        waited.start();
        // Events are processed during the wait, so a click or a new showTip() can run inside this
        // loop.
        while (waited.elapsed() < 5)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (showCount_ != shownAs)
            return; // shown again meanwhile, at full size
        place = geometry();
    }
    // Reached only when the shrink ran to its end, not when a new showTip() interrupted it.
    closeTimer_.stop();
    hide();
    Q_EMIT closed();
}

void DeviceTipWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The whole window is filled orange, and the panel is inset by one pixel on each side.
    painter.fillRect(rect(), kOrange);
    // The panel takes the window's width, which the strip may have widened,
    // so the orange stays a thin frame.
    painter.fillRect(
        QRect(1, TipContents::kPanelTop, layout_.window.width - 2, layout_.panelHeight), kPanel);
    const QRect gauge = gaugeRect();
    // The red bar covers the used share from the left: a 100-pixel gauge at 37% has 37 red pixels
    // over the green or orange background.
    painter.fillRect(gauge, contents_.freeSpaceKnown() ? kGaugeFree : kOrange);
    painter.fillRect(QRect(gauge.topLeft(),
                           QSize(gauge.width() * contents_.gaugePercent() / 100, gauge.height())),
                     kGaugeBar);
    // The texts are painted last, so they lie over the gauge, the strip and the history panel.
    if (!strip_.empty())
        paintStrip(painter);
    if (!notes_.isEmpty())
        painter.fillRect(historyRect(), kPanel);
    for (const PlacedText& text : texts()) {
        painter.setFont(text.font);
        painter.setPen(text.colour);
        painter.drawText(text.rect, text.alignment, text.text);
    }
}

std::vector<DeviceTipWindow::PlacedText> DeviceTipWindow::texts() const {
    constexpr int kLeftMiddle = Qt::AlignLeft | Qt::AlignVCenter;
    const QColor black(Qt::black);
    std::vector<PlacedText> placed = {
        {toQString(contents_.name()), titleFont_, toQRect(layout_.name),
         Qt::AlignLeft | Qt::AlignTop, black},
        {toQString(contents_.host()), textFont_, toQRect(layout_.host),
         Qt::AlignLeft | Qt::AlignTop, black},
    };
    // The reason is the only text drawn in the failed colour.
    if (!reason_.isEmpty())
        placed.push_back({reason_, smallFont_, toQRect(layout_.reason), kLeftMiddle, failed_});
    placed.push_back({gaugeText(), textFont_, gaugeRect(), Qt::AlignCenter, black});
    placed.push_back(
        {shownFreeSpace(), smallFont_, toQRect(layout_.freeText), Qt::AlignCenter, black});
    if (!strip_.empty()) {
        placed.push_back({toQString(strip_.scaleText()), smallFont_,
                          toQRect(stripLayout_.scaleText), Qt::AlignLeft | Qt::AlignTop, black});
        placed.push_back({shownLine(), smallFont_, toQRect(stripLayout_.line), kLeftMiddle, black});
    }
    const QRect history = historyRect();
    for (qsizetype i = 0; i < notes_.size(); ++i)
        placed.push_back(
            {notes_[i], smallFont_,
             QRect(kHistoryInset, history.top() + 1 + historyLineHeight_ * static_cast<int>(i),
                   history.width() - kHistoryInset, historyLineHeight_),
             kLeftMiddle, black});
    return placed;
}

// The lines go below the rest, the window grown to hold them.
void DeviceTipWindow::placeHistoryLines(const std::vector<std::string>& lines) {
    // historyLines_ keeps the raw lines for the accessor, while notes_ holds what is painted: the
    // quiet lines first, then the history lines.
    historyLines_ = lines;
    notes_ = quietLines_;
    for (const std::string& line : lines)
        notes_ << toQString(line);
    if (notes_.isEmpty())
        return;
    const QFontMetrics small(smallFont_);
    // Lines are at least 10 pixels high, otherwise the small font's height plus 1.
    historyLineHeight_ = std::max(kLeastHistoryLineHeight, small.height() + 1);
    int widest = 0;
    for (const QString& line : notes_)
        widest = std::max(widest, small.horizontalAdvance(line));
    // A 68-pixel window with two notes of 10 pixels gets historyTop_ 67 and grows to 67 + 20 + 4 =
    // 91 pixels. Its width grows only when the widest note plus 16 exceeds the current width.
    historyTop_ = layout_.window.height - 1;
    const int height = historyTop_ + historyLineHeight_ * static_cast<int>(notes_.size()) + 4;
    layout_.window = LatencyStrip::grown(
        layout_.window, {std::max(layout_.window.width, widest + 2 * kHistoryInset), height});
    // The strip's panel spans the widened window as the others do.
    if (!strip_.empty())
        stripLayout_.panel.width = layout_.window.width - 2;
}

QRect DeviceTipWindow::historyRect() const {
    if (notes_.isEmpty())
        return {};
    return {1, historyTop_, layout_.window.width - 2,
            historyLineHeight_ * static_cast<int>(notes_.size()) + 2};
}

// The menu is rebuilt for each shown device.
void DeviceTipWindow::fillMenu(const QuietTip& quiet) {
    menu_->clear();
    // The name is copied into each action's lambda, so an action still names the device it was
    // built for even after a later showTip().
    const std::string device = contents_.name();
    for (const QuietTip::Command& command : quiet.commands()) {
        QAction* entry = menu_->addAction(LogicTexts::translated(QuietTip::caption(command)));
        connect(entry, &QAction::triggered, this, [this, device, command] {
            Q_EMIT commandChosen(device, command);
            // A chosen command closes the tip at once, whatever the pointer's position.
            closeTip(false);
        });
    }
}

// A tip whose QuietTip has no commands shows no menu.
void DeviceTipWindow::contextMenuEvent(QContextMenuEvent* event) {
    if (!menu_->isEmpty())
        menu_->popup(event->globalPos());
}

void DeviceTipWindow::paintStrip(QPainter& painter) const {
    painter.fillRect(toQRect(stripLayout_.panel), kPanel);
    const QRect chart = chartRect();
    painter.fillRect(chart, kChartBack);
    painter.setPen(kChartLine);
    const int middle = chart.top() + chart.height() / 2;
    // The line marks half the full scale.
    painter.drawLine(chart.left(), middle, chart.right(), middle); // half the full scale
    for (const LatencyStrip::Bar& bar : strip_.bars()) {
        const int left = chart.left() + bar.left;
        // Bars grow up from the chart's bottom: a chart at top 80 and 30 pixels high draws a
        // 12-pixel bar from y 98. Lost checks are drawn in the failed colour, all others in the
        // answered colour.
        painter.fillRect(QRect(left, chart.top() + chart.height() - bar.height,
                               LatencyStrip::kBarWidth, bar.height),
                         bar.mark == LatencyStrip::Mark::Lost ? failed_ : answered_);
        // A partly lost check also gets a failed-colour mark kPartLostMark pixels high at the
        // chart's top.
        if (bar.mark == LatencyStrip::Mark::PartlyLost)
            painter.fillRect(
                QRect(left, chart.top(), LatencyStrip::kBarWidth, LatencyStrip::kPartLostMark),
                failed_);
    }
}

void DeviceTipWindow::mouseReleaseEvent(QMouseEvent* event) {
    // The gauge does not react to clicks; the panel and the texts close. The
    // right button opens the menu instead.
    if (event->button() != Qt::RightButton && !gaugeRect().contains(event->position().toPoint()))
        closeTip(false);
}

} // namespace tally
