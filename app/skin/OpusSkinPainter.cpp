// Paints the default skin "opus": the head, the tail and the five tile
// pictures of the bar, for the vertical ("v") and the horizontal ("h") bar.
// Usage: opus_skin_painter <output folder>

#include <cstdio>
#include <functional>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// Every picture is this thick across the bar, and only its length along the bar varies, so a
// vertical tile is 36×26 and a horizontal one 26×36.
constexpr int kThickness = 36; // across the bar
constexpr int kTileLength = 26;
constexpr int kHeadLength = 18;
constexpr int kTailLength = 12;
// lampRect centres the lamp: on a 36×26 tile its top-left corner is ((36−18)/2, (26−18)/2) = (9,
// 4).
constexpr int kLamp = 18; // lamp diameter

const QColor kBody(43, 52, 64);
const QColor kRim(96, 110, 128);
const QColor kBorder(20, 24, 30);

// Start is the head, left rounded at its top or left end; Finish is the tail, rounded at its
// bottom or right end; None is a tile with square ends.
enum class End { None, Start, Finish };

// The bar's body; a head or tail gets a rounded outer end.
void paintBody(QPainter& painter, QSize size, bool vertical, End end) {
    // The body is stretched 12 pixels past the edge that meets the next picture, so the 9-pixel
    // corners on that side fall outside the image and are clipped, leaving only the outer end
    // rounded.
    const int reach = 12; // rounded corners pushed past the joining edge
    // The half-pixel inset puts the 1-pixel antialiased border on whole pixels.
    QRectF body(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    if (end == End::Start)
        (vertical ? body.setBottom(body.bottom() + reach) : body.setRight(body.right() + reach));
    if (end == End::Finish)
        (vertical ? body.setTop(body.top() - reach) : body.setLeft(body.left() - reach));
    const qreal radius = end == End::None ? 0 : 9;
    // The shade runs across the bar: left to right on a vertical bar, top to bottom on a
    // horizontal one.
    QLinearGradient shade(0, 0, vertical ? size.width() : 0, vertical ? 0 : size.height());
    shade.setColorAt(0, kRim);
    shade.setColorAt(0.25, kBody);
    shade.setColorAt(0.8, kBody.darker(120));
    shade.setColorAt(1, kBorder);
    painter.setPen(QPen(kBorder, 1));
    painter.setBrush(shade);
    painter.drawRoundedRect(body, radius, radius);
}

QRectF lampRect(QSize size) {
    return {(size.width() - kLamp) / 2.0, (size.height() - kLamp) / 2.0, kLamp, kLamp};
}

void paintLamp(QPainter& painter, QSize size, const QColor& colour) {
    const QRectF lamp = lampRect(size);
    // The highlight sits 3 pixels up and left of the centre, with a radius of 18 × 0.7 = 12.6.
    QRadialGradient glow(lamp.center() - QPointF(3, 3), kLamp * 0.7);
    glow.setColorAt(0, colour.lighter(160));
    glow.setColorAt(0.6, colour);
    glow.setColorAt(1, colour.darker(150));
    painter.setPen(QPen(kBorder, 1.2));
    painter.setBrush(glow);
    painter.drawEllipse(lamp);
}

void paintTick(QPainter& painter, QSize size) {
    const QPointF c = lampRect(size).center();
    painter.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The tick's points are offsets from the lamp's centre, so it stays centred on any picture
    // size.
    QPainterPath tick(c + QPointF(-4.5, 0.5));
    tick.lineTo(c + QPointF(-1.5, 3.5));
    tick.lineTo(c + QPointF(4.5, -3.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
}

void paintCross(QPainter& painter, QSize size) {
    const QPointF c = lampRect(size).center();
    painter.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
    painter.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
}

void paintExclamation(QPainter& painter, QSize size) {
    const QPointF c = lampRect(size).center();
    // The mark is drawn in the border colour, not white as the tick and cross are.
    painter.setPen(QPen(kBorder, 2.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(c + QPointF(0, -5), c + QPointF(0, 1.5));
    painter.drawPoint(c + QPointF(0, 5));
}

void paintUnknown(QPainter& painter, QSize size) {
    // Inset by 2 on every side, the dashed ring is 14 pixels across.
    const QRectF lamp = lampRect(size).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(QColor(150, 160, 172), 2, Qt::DashLine));
    painter.setBrush(QColor(60, 70, 84));
    painter.drawEllipse(lamp);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(150, 160, 172));
    painter.drawEllipse(lamp.center(), 1.6, 1.6);
}

// Two lines, 3 pixels either side of the middle of the length, reach across the bar and stop 7
// pixels short of each side.
void paintGap(QPainter& painter, QSize size, bool vertical) {
    painter.setPen(QPen(kBorder, 1));
    const qreal mid = (vertical ? size.height() : size.width()) / 2.0;
    for (const qreal offset : {-3.0, 3.0}) {
        if (vertical)
            painter.drawLine(QPointF(7, mid + offset), QPointF(size.width() - 7, mid + offset));
        else
            painter.drawLine(QPointF(mid + offset, 7), QPointF(mid + offset, size.height() - 7));
    }
}

void paintGrip(QPainter& painter, QSize size, bool vertical) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kRim.lighter(130));
    // Three dots, 7 pixels apart across the bar and 2 pixels past the middle along it.
    for (const int step : {-7, 0, 7}) {
        const QPointF at = vertical ? QPointF(size.width() / 2.0 + step, size.height() / 2.0 + 2)
                                    : QPointF(size.width() / 2.0 + 2, size.height() / 2.0 + step);
        painter.drawEllipse(at, 1.8, 1.8);
    }
}

bool save(const QString& folder, const QString& name, int length, bool vertical, End end,
          const std::function<void(QPainter&, QSize)>& paint) {
    const QSize size = vertical ? QSize(kThickness, length) : QSize(length, kThickness);
    // This format has no alpha, so the fill decides the colour of the clipped corners.
    QImage image(size, QImage::Format_RGB32);
    image.fill(kBorder); // corners outside the rounded ends
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBody(painter, size, vertical, end);
    paint(painter, size);
    painter.end();
    // Named by direction prefix and name, for example "<folder>/vOK.bmp".
    const QString path = folder + u'/' + (vertical ? u'v' : u'h') + name;
    if (image.save(path, "BMP"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    // Exit code 2 for a wrong argument count, 1 when the folder cannot be made or any picture
    // fails.
    if (argc != 2) {
        std::fprintf(stderr, "usage: opus_skin_painter <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder))
        return 1;
    bool ok = true;
    // Seven pictures for each direction, fourteen files in all.
    for (const bool vertical : {true, false}) {
        const auto none = [](QPainter&, QSize) {};
        // Builds a painter that draws a lamp in the given colour and then its mark on top.
        const auto lamp = [](const QColor& colour, void (*mark)(QPainter&, QSize)) {
            return [colour, mark](QPainter& painter, QSize size) {
                paintLamp(painter, size, colour);
                mark(painter, size);
            };
        };
        // With &=, one failed save still lets every other picture be written.
        ok &= save(folder, QStringLiteral("Part1.bmp"), kHeadLength, vertical, End::Start,
                   [vertical](QPainter& p, QSize s) { paintGrip(p, s, vertical); });
        ok &= save(folder, QStringLiteral("Part2.bmp"), kTailLength, vertical, End::Finish, none);
        ok &= save(folder, QStringLiteral("Unknown.bmp"), kTileLength, vertical, End::None,
                   paintUnknown);
        ok &= save(folder, QStringLiteral("Space.bmp"), kTileLength, vertical, End::None,
                   [vertical](QPainter& p, QSize s) { paintGap(p, s, vertical); });
        ok &= save(folder, QStringLiteral("OK.bmp"), kTileLength, vertical, End::None,
                   lamp(QColor(46, 184, 72), paintTick));
        ok &= save(folder, QStringLiteral("Dead.bmp"), kTileLength, vertical, End::None,
                   lamp(QColor(214, 40, 40), paintCross));
        ok &= save(folder, QStringLiteral("Low.bmp"), kTileLength, vertical, End::None,
                   lamp(QColor(245, 170, 30), paintExclamation));
    }
    return ok ? 0 : 1;
}
