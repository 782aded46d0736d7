#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QPointer>
#include <QStyle>

namespace tally {

// A style's standard icon, asked of the style when first drawn or measured.
// The style reads every size of an icon as soon as it is asked, which kept
// the pictures of menus and buttons never shown in memory.
class LazyStandardIconEngine : public QIconEngine {
public:
    LazyStandardIconEngine(QStyle* style, QStyle::StandardPixmap which);

    // The icon to give a menu entry or a button.
    static QIcon icon(QStyle* style, QStyle::StandardPixmap which);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;
    // Not asked of the style: every standard pixmap has an icon, and a menu
    // asks this of every entry before it is shown.
    bool isNull() override { return false; }

private:
    const QIcon& loaded();

    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    QIcon icon_;
};

} // namespace tally
