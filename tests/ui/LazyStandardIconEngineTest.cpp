/*
 * Checks that LazyStandardIconEngine::icon returns an icon that asks the style for its standard
 * picture only when first drawn, and asks once per icon. The lazy icon must then draw the same
 * pixels and report the same sizes as the style's own icon. CountingStyle passes each request on
 * to QProxyStyle and counts it.
 */
#include "ui/LazyStandardIconEngine.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QProxyStyle>
#include <QTest>

namespace tally {
namespace {

// The application's style, counting the standard icons it is asked for.
class CountingStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        ++asked;
        return QProxyStyle::standardIcon(which, option, widget);
    }
    // Mutable because standardIcon is a const override yet must count.
    mutable int asked = 0;
};

TEST(LazyStandardIconEngineTest, AMenuEntryAsksTheStyleForItsIconOnlyWhenTheMenuIsShown) {
    CountingStyle style;
    QMenu menu;
    menu.setStyle(&style);
    menu.addAction(LazyStandardIconEngine::icon(&style, QStyle::SP_BrowserReload),
                   QStringLiteral("Reset"));
    menu.addAction(LazyStandardIconEngine::icon(&style, QStyle::SP_MediaPlay),
                   QStringLiteral("Check"));
    // Adding the actions draws nothing, so the style has not been asked yet.
    EXPECT_EQ(style.asked, 0);

    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const int askedWhenShown = style.asked;
    // At least one request per entry; the menu may ask the style for other icons too, so only a
    // lower bound holds.
    EXPECT_GE(askedWhenShown, 2);
    menu.hide();
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // Showing the menu again must not ask again, so the count stays as it was.
    EXPECT_EQ(style.asked, askedWhenShown); // each icon is asked for once
}

TEST(LazyStandardIconEngineTest, GivesTheStylesPicturesInEveryMode) {
    CountingStyle style;
    const QIcon lazy = LazyStandardIconEngine::icon(&style, QStyle::SP_DialogApplyButton);
    const QIcon direct = style.standardIcon(QStyle::SP_DialogApplyButton, nullptr, nullptr);
    EXPECT_FALSE(lazy.isNull());
    // Every mode is compared at three sizes, so a mode the lazy icon failed to pass on would show
    // as differing pixels.
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
        for (const int side : {16, 20, 32}) {
            const QImage drawn = lazy.pixmap(QSize(side, side), mode).toImage();
            ASSERT_FALSE(drawn.isNull()) << side;
            EXPECT_EQ(drawn, direct.pixmap(QSize(side, side), mode).toImage())
                << "mode " << mode << ", " << side << " pixels";
        }
    }
    EXPECT_EQ(lazy.actualSize(QSize(20, 20)), direct.actualSize(QSize(20, 20)));
    EXPECT_EQ(lazy.availableSizes(), direct.availableSizes());
}

} // namespace
} // namespace tally
