#include "ui/LazyStandardIconEngine.h"

#include <QApplication>

namespace tally {

LazyStandardIconEngine::LazyStandardIconEngine(QStyle* style, QStyle::StandardPixmap which)
    : style_(style), which_(which) {}

QIcon LazyStandardIconEngine::icon(QStyle* style, QStyle::StandardPixmap which) {
    return QIcon(new LazyStandardIconEngine(style, which));
}

const QIcon& LazyStandardIconEngine::loaded() {
    if (icon_.isNull()) {
        QStyle* style = style_ ? style_.data() : QApplication::style();
        icon_ = style->standardIcon(which_);
    }
    return icon_;
}

void LazyStandardIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                                   QIcon::State state) {
    loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize LazyStandardIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return loaded().actualSize(size, mode, state);
}

QPixmap LazyStandardIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return loaded().pixmap(size, mode, state);
}

QPixmap LazyStandardIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode,
                                             QIcon::State state, qreal scale) {
    return loaded().pixmap(size, scale, mode, state);
}

QList<QSize> LazyStandardIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) {
    return loaded().availableSizes(mode, state);
}

QString LazyStandardIconEngine::key() const {
    return QStringLiteral("LazyStandardIconEngine");
}

QIconEngine* LazyStandardIconEngine::clone() const {
    auto* copy = new LazyStandardIconEngine(style_, which_);
    copy->icon_ = icon_;
    return copy;
}

} // namespace tally
