/*
 * Draws and drives the floating bar. build loads the skin's bitmaps, makes one Tile per monitored
 * device and gets every element's rectangle from BarLayout; later state, mark and highlighter
 * changes repaint only the rectangles they touch. State and highlighter changes gather in
 * dueRepaint_ and are painted together when the single-shot frame timer fires, while mark changes
 * and colour keying call update at once. Mouse positions are made relative to the pressed or
 * hovered element and handed to BarPointer, whose answers move the bar or emit tipRequested; a
 * right press emits menuRequested directly.
 */
#include "ui/ToolbarWindow.h"

#include "ui/LogicTexts.h"
#include "ui/QtText.h"
#include "ui/ToolbarAccessible.h"
#include "ui/models/SkinCatalog.h"
#include "ui/models/TileMarkLook.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

namespace tally {

namespace {

PixelSize sizeOf(const QPixmap& pixmap) {
    return {pixmap.width(), pixmap.height()};
}

QRect toQRect(const PixelRect& rect) {
    return {rect.left, rect.top, rect.width, rect.height};
}

// Any button other than left or right is reported as Middle.
BarPointer::Button buttonOf(Qt::MouseButton button) {
    if (button == Qt::LeftButton)
        return BarPointer::Button::Left;
    return button == Qt::RightButton ? BarPointer::Button::Right : BarPointer::Button::Middle;
}

// Bitmap file names by TileState, in the enum's order.
constexpr std::array<const char*, 5> kStateBitmaps = {"Space.bmp", "Unknown.bmp", "OK.bmp",
                                                      "Dead.bmp", "Low.bmp"};

// The pixmap stays null both when the catalog gives no path and when loading fails; callers test
// isNull for either case.
QPixmap loadBitmap(const SkinCatalog& skin, Orientation orientation, const char* name) {
    QPixmap pixmap;
    if (const auto path = skin.bitmapPath(orientation, name))
        pixmap.load(toQString(*path));
    return pixmap;
}

// A badge drawn by code, so that it looks the same over every skin: a
// blue clock face for maintenance, a green tick for an acknowledgement,
// each ringed in white to stand out from the tile.
void paintBadge(QPainter& painter, const QRectF& place, TileMarkLook::Badge badge) {
    const bool clock = badge == TileMarkLook::Badge::Clock;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(clock ? QColor(37, 88, 196) : QColor(28, 150, 64));
    // Inset by half a pixel so the antialiased one-pixel white ring lies inside place.
    painter.drawEllipse(place.adjusted(0.5, 0.5, -0.5, -0.5));
    // unit is an eighth of the badge width: for a 16-pixel badge it is 2, so the pen is 2 wide,
    // the upright hand 5 long and the other 4.
    const qreal unit = place.width() / 8;
    const QPointF centre = place.center();
    painter.setPen(
        QPen(Qt::white, std::max<qreal>(1, unit), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (clock) {
        // The hands at three o'clock.
        painter.drawLine(centre, centre - QPointF(0, 2.5 * unit));
        painter.drawLine(centre, centre + QPointF(2 * unit, 0));
    } else {
        const QPointF tick[] = {centre + QPointF(-2.2 * unit, 0),
                                centre + QPointF(-0.6 * unit, 1.8 * unit),
                                centre + QPointF(2.4 * unit, -1.8 * unit)};
        painter.drawPolyline(tick, 3);
    }
    painter.restore();
}

} // namespace

ToolbarWindow::ToolbarWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // With a translucent background, areas that paintEvent leaves unfilled while colour keying is
    // on show what is behind the bar; mouse tracking delivers moves with no button held.
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    // Kept until build sets the size from the layout.
    setFixedSize(32, 10);
    repaintFrame_.setSingleShot(true);
    repaintFrame_.setInterval(kFrameMs);
    // The slot paints the whole region gathered since the frame began and empties it, so the next
    // change starts a new frame.
    connect(&repaintFrame_, &QTimer::timeout, this, [this] {
        update(dueRepaint_);
        dueRepaint_ = QRegion();
    });
    // Before anything asks for the bar's accessible interface, which Qt keeps.
    ToolbarAccessible::installFactory();
    setAccessibleName(tr("Devices"));
}

void ToolbarWindow::build(const DeviceList& devices, Orientation orientation,
                          const SkinCatalog& skin) {
    head_ = loadBitmap(skin, orientation, "Part1.bmp");
    tail_ = loadBitmap(skin, orientation, "Part2.bmp");
    for (std::size_t state = 0; state < kStateBitmaps.size(); ++state)
        statePixmaps_[state] = loadBitmap(skin, orientation, kStateBitmaps[state]);
    // A bitmap that is missing or unreadable leaves an empty element of the
    // size of an ordinary tile.
    const QPixmap& unknown = pixmapOf(TileState::Unknown);
    // For example, with no readable Unknown bitmap, a vertical bar's null elements, head and tail
    // included, are 32 by 24 and a horizontal bar's 24 by 32.
    const PixelSize fallback = !unknown.isNull()                      ? sizeOf(unknown)
                               : orientation == Orientation::Vertical ? PixelSize{32, 24}
                                                                      : PixelSize{24, 32};
    const auto sized = [&](const QPixmap& pixmap) {
        return pixmap.isNull() ? fallback : sizeOf(pixmap);
    };
    tiles_.clear();
    std::vector<PixelSize> tileSizes;
    // Only the first monitoredCount lines get tiles. A gap starts as Space and stays so, since
    // setTileState ignores gaps.
    for (std::size_t index = 0; index < devices.monitoredCount(); ++index) {
        const DeviceLine& line = devices.at(index);
        Tile tile{line.name(),
                  line.host(),
                  line.isGap(),
                  line.isGap() ? TileState::Space : TileState::Unknown,
                  {}};
        tileSizes.push_back(sized(pixmapOf(tile.state)));
        tiles_.push_back(std::move(tile));
    }
    // listEmpty_ comes from the device list itself rather than the tile count, and is handed to
    // BarPointer on release.
    listEmpty_ = devices.empty();
    layout_ = BarLayout(orientation, sized(head_), tileSizes, sized(tail_));
    // The highlighter is reset to cover the whole bar and marked hidden.
    highlighter_ = QRect(0, 0, layout_.barSize().width, layout_.barSize().height);
    highlighterShown_ = false;
    setFixedSize(layout_.barSize().width, layout_.barSize().height);
    update();
    // Screen readers read the tiles afresh.
    QAccessibleEvent rebuilt(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&rebuilt);
}

bool ToolbarWindow::validDevice(int device) const {
    return device >= 0 && device < tileCount();
}

void ToolbarWindow::setTileState(int device, TileState state) {
    // A gap's tile never changes.
    if (!validDevice(device) || tiles_[static_cast<std::size_t>(device)].gap)
        return;
    if (tiles_[static_cast<std::size_t>(device)].state == state)
        return; // the same bitmap: nothing to paint or to tell
    tiles_[static_cast<std::size_t>(device)].state = state;
    // Queued for the frame timer so that a cycle's many results are painted once; the
    // accessibility notice goes out at once.
    repaintSoon(tileRect(device));
    ToolbarAccessible::tileChanged(this, device);
}

TileState ToolbarWindow::tileState(int device) const {
    // Out-of-range devices read as Space, the state gaps have.
    return validDevice(device) ? tiles_[static_cast<std::size_t>(device)].state : TileState::Space;
}

void ToolbarWindow::setTileMark(int device, TileMark mark) {
    if (!validDevice(device) || tiles_[static_cast<std::size_t>(device)].gap ||
        tiles_[static_cast<std::size_t>(device)].mark == mark)
        return;
    tiles_[static_cast<std::size_t>(device)].mark = mark;
    // A mark repaints through update at once rather than through the frame timer.
    update(tileRect(device));
    ToolbarAccessible::tileChanged(this, device);
}

TileMark ToolbarWindow::tileMark(int device) const {
    return validDevice(device) ? tiles_[static_cast<std::size_t>(device)].mark : TileMark::None;
}

// Disk figures change no picture, so nothing is repainted or announced; mouseReleaseEvent reads
// their host to decide on a tip.
void ToolbarWindow::setDiskFigures(int device, const DiskFigures& figures) {
    if (validDevice(device))
        tiles_[static_cast<std::size_t>(device)].disk = figures;
}

DiskFigures ToolbarWindow::diskFigures(int device) const {
    return validDevice(device) ? tiles_[static_cast<std::size_t>(device)].disk : DiskFigures{};
}

std::string ToolbarWindow::tileName(int device) const {
    return validDevice(device) ? tiles_[static_cast<std::size_t>(device)].name : std::string();
}

std::string ToolbarWindow::tileHost(int device) const {
    return validDevice(device) ? tiles_[static_cast<std::size_t>(device)].host : std::string();
}

QRect ToolbarWindow::tileRect(int device) const {
    // tiles_ and the layout are both made in build with one entry per tile, so one index serves
    // both; an invalid device gives a null QRect.
    return validDevice(device) ? toQRect(layout_.tiles()[static_cast<std::size_t>(device)])
                               : QRect();
}

bool ToolbarWindow::tileIsGap(int device) const {
    return validDevice(device) && tiles_[static_cast<std::size_t>(device)].gap;
}

// Only where the frame was and where it goes are painted again: a cycle
// moves it once a batch, and the bar need not be painted whole for that.
void ToolbarWindow::showHighlighter(int firstDevice, int lastDevice) {
    // The old area is queued only if the frame was drawn there.
    if (highlighterShown_)
        repaintSoon(highlighter_);
    highlighter_ = toQRect(layout_.highlighterSpan(firstDevice, lastDevice));
    highlighterShown_ = true;
    repaintSoon(highlighter_);
}

void ToolbarWindow::bringHighlighterToFront() {
    // paintEvent draws the frame after every tile, so repainting its area puts it above them.
    repaintSoon(highlighter_);
}

void ToolbarWindow::hideHighlighter() {
    highlighterShown_ = false;
    // The flag is cleared first so the queued repaint redraws the tiles without the frame.
    repaintSoon(highlighter_);
}

void ToolbarWindow::repaintSoon(const QRect& area) {
    // Areas merge into one region and only the first call starts the timer, so painting follows
    // the first change of a frame by kFrameMs, not the last.
    dueRepaint_ += area;
    if (!repaintFrame_.isActive())
        repaintFrame_.start();
}

QRect ToolbarWindow::highlighterRect() const {
    return highlighter_;
}

const QPixmap& ToolbarWindow::pixmapOf(TileState state) const {
    return statePixmaps_[static_cast<std::size_t>(state)];
}

void ToolbarWindow::setColourKeying(bool on) {
    colourKeying_ = on;
    update();
}

void ToolbarWindow::setTopMost(bool on) {
    // Changing a window flag hides a Qt window, so the position is restored, and the window is
    // shown again only if it was visible.
    if (topMost() == on)
        return;
    const bool wasVisible = isVisible();
    const QPoint place = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    move(place);
    if (wasVisible)
        show();
}

bool ToolbarWindow::topMost() const {
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

ToolbarWindow::Element ToolbarWindow::elementAt(QPoint point) const {
    // The shown highlighter wins over the tiles under it; a point on no element counts as the
    // head.
    if (highlighterShown_ && highlighter_.contains(point))
        return {highlighter_, 0, false};
    for (std::size_t index = 0; index < layout_.tiles().size(); ++index) {
        const QRect rect = toQRect(layout_.tiles()[index]);
        if (rect.contains(point))
            return {rect, static_cast<int>(index), true};
    }
    const QRect tail = toQRect(layout_.tail());
    return tail.contains(point) ? Element{tail, 0, false}
                                : Element{toQRect(layout_.head()), 0, false};
}

QString ToolbarWindow::hintAt(QPoint point) const {
    const Element element = elementAt(point);
    // elementAt reports the highlighter as a non-tile, so it is tested here again to give it the
    // checking hint.
    if (highlighterShown_ && highlighter_.contains(point))
        return LogicTexts::translated(kCheckingHint);
    if (!element.isTile || tileIsGap(element.device))
        return {};
    return toQString(tileName(element.device));
}

bool ToolbarWindow::event(QEvent* event) {
    // A tool tip is answered here instead of by QWidget; an empty hint hides any tip already
    // showing.
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString hint = hintAt(help->pos());
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), hint, this);
    return true;
}

// Draws only the elements the damaged region touches: a result repaints
// its own tile, not the whole bar.
void ToolbarWindow::paintEvent(QPaintEvent* event) {
    const QRegion& damaged = event->region();
    QPainter painter(this);
    // With colour keying off the damaged area is first filled with the window colour; with it on,
    // nothing is filled, so the translucent window shows through where no bitmap is drawn.
    if (!colourKeying_)
        painter.fillRect(damaged.boundingRect(), palette().window());
    const auto draw = [&](const PixelRect& place, const QPixmap& pixmap) {
        const QRect area = toQRect(place);
        if (damaged.intersects(area))
            painter.drawPixmap(area.topLeft(), pixmap);
    };
    draw(layout_.head(), head_);
    for (std::size_t index = 0; index < tiles_.size(); ++index)
        if (damaged.intersects(toQRect(layout_.tiles()[index])))
            paintTile(painter, layout_.tiles()[index], tiles_[index]);
    draw(layout_.tail(), tail_);
    if (!highlighterShown_)
        return;
    // The dotted frame is combined with the pixels beneath by a bitwise OR rather than painted
    // over them.
    painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    painter.setPen(QPen(QColor(214, 135, 48), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // Shrunk by one pixel so a one-pixel pen's right and bottom edges fall inside highlighter_,
    // the area that is repainted.
    painter.drawRect(highlighter_.adjusted(0, 0, -1, -1));
}

void ToolbarWindow::paintTile(QPainter& painter, const PixelRect& place, const Tile& tile) const {
    const TileMarkLook::Look look = TileMarkLook::of(tile.mark);
    const QRect rect = toQRect(place);
    if (look.dimmedFailure) {
        // Over the bar's background, whether or not the bar is keyed yet.
        painter.fillRect(rect, palette().window());
        // A dimmed failure shows the Dead bitmap whatever the tile's state, and opacity is reset
        // so the badge and later drawing are opaque.
        painter.setOpacity(TileMarkLook::kDimmedOpacity);
        painter.drawPixmap(rect.topLeft(), pixmapOf(TileState::Dead));
        painter.setOpacity(1);
    } else {
        painter.drawPixmap(rect.topLeft(), pixmapOf(tile.state));
    }
    if (look.badge != TileMarkLook::Badge::None)
        paintBadge(painter, toQRect(TileMarkLook::badgeRect(place)), look.badge);
}

void ToolbarWindow::mousePressEvent(QMouseEvent* event) {
    // The pressed element is kept for the whole gesture: moves with a button held and the release
    // both measure from its rectangle.
    pressed_ = elementAt(event->position().toPoint());
    const QPoint inElement = event->position().toPoint() - pressed_.rect.topLeft();
    pointer_.press(buttonOf(event->button()), inElement.x(), inElement.y(), locked_);
    if (event->button() == Qt::RightButton)
        Q_EMIT menuRequested(event->globalPosition().toPoint());
}

void ToolbarWindow::mouseMoveEvent(QMouseEvent* event) {
    // While a button is held the pressed element keeps the pointer, so the
    // coordinates stay those of the element the drag began on.
    const Element element =
        event->buttons() != Qt::NoButton ? pressed_ : elementAt(event->position().toPoint());
    const QPoint inElement = event->position().toPoint() - element.rect.topLeft();
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    const PixelRect bar{x(), y(), width(), height()};
    const PixelRect placed = pointer_.move(inElement.x(), inElement.y(), bar,
                                           {area.x(), area.y(), area.width(), area.height()});
    // The window moves only when BarPointer returns a different top left, so a plain hover leaves
    // it where it is.
    if (placed.left != bar.left || placed.top != bar.top)
        move(placed.left, placed.top);
}

void ToolbarWindow::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint inElement = event->position().toPoint() - pressed_.rect.topLeft();
    // Only tiles open a tip; the head, the tail and the highlighter do not.
    const std::string tipHost = pressed_.isTile ? diskFigures(pressed_.device).host : std::string();
    if (pointer_.release(buttonOf(event->button()), listEmpty_, tipHost))
        Q_EMIT tipRequested(pressed_.device, pressed_.rect, pos(), inElement);
}

} // namespace tally
