/*
 * Wraps one of a style's standard icons so that the style is asked for it only on first use, and
 * turns over the lightness of any picture whose luminance is too close to the window colour's.
 * Every drawing, measuring and pixmap request goes through loaded(), which fetches the icon once
 * and keeps it. Pixmaps then pass through readable(), which compares the picture's cover-weighted
 * luminance with the palette's window colour.
 */
#include "ui/LazyStandardIconEngine.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPalette>

namespace tally {

namespace {

// Below this contrast with the window an icon is all but invisible.
constexpr double kLeastContrast = 2.0;

// Relative luminance of an sRGB colour, from 0 for black to 1 for white; alpha plays no part here.
double luminance(QRgb pixel) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) +
           0.0722 * channel(qBlue(pixel));
}

// The luminance of what the icon draws, each pixel weighed by its cover.
double drawnLuminance(const QImage& image) {
    double sum = 0;
    double weight = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const double alpha = qAlpha(pixel) / 255.0;
            sum += luminance(pixel) * alpha;
            weight += alpha;
        }
    // A picture with no cover at all counts as white.
    return weight == 0 ? 1.0 : sum / weight;
}

// Styles draw some standard icons (the toolbar extension, the shade button)
// in dark grey whatever the palette: where one would all but vanish into the
// window (a dark theme) its lightness is turned over, hue and cover kept.
QPixmap readable(const QPixmap& drawn) {
    if (drawn.isNull())
        return drawn;
    const double window = luminance(QApplication::palette().color(QPalette::Window).rgb());
    QImage image = drawn.toImage().convertToFormat(QImage::Format_ARGB32);
    const double icon = drawnLuminance(image);
    // Lighter plus 0.05 over darker plus 0.05, from 1 to 21. A grey of 64 gives about 10.4 on
    // white and is kept; on a window grey of 53 it gives about 1.2, so its lightness is turned
    // over to 191.
    const double contrast = (std::max(window, icon) + 0.05) / (std::min(window, icon) + 0.05);
    if (contrast >= kLeastContrast)
        return drawn;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = QColor::fromRgba(image.pixel(x, y));
            image.setPixel(x, y,
                           QColor::fromHsl(colour.hslHue(), colour.hslSaturation(),
                                           255 - colour.lightness(), colour.alpha())
                               .rgba());
        }
    QPixmap light = QPixmap::fromImage(image);
    // Keeps the new picture at the same logical size as the one it replaces.
    light.setDevicePixelRatio(drawn.devicePixelRatio());
    return light;
}

} // namespace

LazyStandardIconEngine::LazyStandardIconEngine(QStyle* style, QStyle::StandardPixmap which)
    : style_(style), which_(which) {}

QIcon LazyStandardIconEngine::icon(QStyle* style, QStyle::StandardPixmap which) {
    return QIcon(new LazyStandardIconEngine(style, which));
}

const QIcon& LazyStandardIconEngine::loaded() {
    if (icon_.isNull()) {
        // The QPointer is null once the given style has been destroyed, so the application's style
        // is used then; a null icon is asked for again on the next call.
        QStyle* style = style_ ? style_.data() : QApplication::style();
        icon_ = style->standardIcon(which_);
    }
    return icon_;
}

void LazyStandardIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                                   QIcon::State state) {
    const qreal scale = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap picture = scaledPixmap(rect.size(), mode, state, scale);
    const QSize shown = picture.deviceIndependentSize().toSize();
    // The picture is centred in rect at its own logical size, not stretched to fill it.
    painter->drawPixmap(QRect(rect.center() - QPoint(shown.width() / 2, shown.height() / 2), shown),
                        picture);
}

QSize LazyStandardIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return loaded().actualSize(size, mode, state);
}

QPixmap LazyStandardIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return readable(loaded().pixmap(size, mode, state));
}

QPixmap LazyStandardIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode,
                                             QIcon::State state, qreal scale) {
    return readable(loaded().pixmap(size, scale, mode, state));
}

QList<QSize> LazyStandardIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) {
    return loaded().availableSizes(mode, state);
}

QString LazyStandardIconEngine::key() const {
    return QStringLiteral("LazyStandardIconEngine");
}

QIconEngine* LazyStandardIconEngine::clone() const {
    auto* copy = new LazyStandardIconEngine(style_, which_);
    // The copy takes the already loaded icon, so it does not ask the style again.
    copy->icon_ = icon_;
    return copy;
}

} // namespace tally
