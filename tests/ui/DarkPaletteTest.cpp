#include "core/EventLog.h"
#include "fakes/FakeClock.h"
#include "ui/DeviceTipWindow.h"
#include "ui/EventLogWindow.h"
#include "ui/LazyStandardIconEngine.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPalette>
#include <QStyle>

namespace tally {
namespace {

// Relative luminance and contrast ratio as accessibility guidelines define them.
double luminance(QRgb pixel) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) +
           0.0722 * channel(qBlue(pixel));
}

double contrast(QRgb first, QRgb second) {
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The contrast of the text painted in an area: its most common colour is the
// background, the pixel that stands out most from it is the text's.
double textContrast(const QImage& image, QRect area) {
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb background = 0;
    int most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most) {
            most = count;
            background = colour;
        }
    double best = 1.0;
    for (const auto& [colour, count] : counts)
        best = std::max(best, contrast(colour, background));
    return best;
}

// What an icon needs to stand out from the window behind it.
constexpr double kIconContrast = 2.0;

// A dark desktop theme: light text on dark grounds.
class DarkPaletteTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = QApplication::palette();
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(45, 45, 48));
        dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::AlternateBase, QColor(40, 40, 40));
        dark.setColor(QPalette::Text, QColor(235, 235, 235));
        dark.setColor(QPalette::Button, QColor(55, 55, 58));
        dark.setColor(QPalette::ButtonText, QColor(235, 235, 235));
        QApplication::setPalette(dark);
    }
    void TearDown() override { QApplication::setPalette(saved_); }

    QPalette saved_;
};

TEST_F(DarkPaletteTest, TheLogAndTheTipStayReadable) {
    test::FakeClock clock;
    clock.setTime(14, 5, 32);
    EventLog log(clock);
    log.addToLog("TALLYLAMP: Started");
    EventLogWindow window(log);
    window.show();
    const QImage logImage = window.list()->viewport()->grab().toImage();
    const QRect line = window.list()->visualItemRect(window.list()->item(0)).adjusted(2, 1, -2, -1);
    ASSERT_FALSE(line.isEmpty());
    EXPECT_GE(textContrast(logImage, line & logImage.rect()), 4.5);

    DeviceTipWindow tip;
    tip.showTip({"Server", "10.0.0.1", 1000, 500}, QRect(0, 40, 36, 26), QPoint(300, 200),
                QPoint(10, 8), {{2, {20000, 20000}}, {2, {10000}}});
    const QImage tipImage = tip.grab().toImage();
    // The name and the address on the panel, the strip's summary line.
    EXPECT_GE(textContrast(tipImage, QRect(4, 4, tip.width() - 8, 28)), 4.5);
    const QRect summary(4, tip.chartRect().bottom() + 2, tip.width() - 8, 12);
    EXPECT_GE(textContrast(tipImage, summary & tipImage.rect()), 4.5);
}

// The contrast of an icon's drawn pixels (their mean colour) with the
// window behind them.
double iconContrast(const QIcon& icon, QColor background) {
    const QImage image = icon.pixmap(24).toImage().convertToFormat(QImage::Format_ARGB32);
    double red = 0, green = 0, blue = 0, weight = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const double alpha = qAlpha(pixel) / 255.0;
            red += qRed(pixel) * alpha;
            green += qGreen(pixel) * alpha;
            blue += qBlue(pixel) * alpha;
            weight += alpha;
        }
    if (weight == 0)
        return 1.0;
    const QRgb mean = qRgb(static_cast<int>(red / weight), static_cast<int>(green / weight),
                           static_cast<int>(blue / weight));
    return contrast(mean, background.rgb());
}

// Every tool icon of the editor and the bar's menu stands out from a dark
// window as it does from a light one.
TEST_F(DarkPaletteTest, EveryToolIconStaysVisible) {
    const QStyle::StandardPixmap icons[] = {
        QStyle::SP_ArrowUp,
        QStyle::SP_ArrowDown,
        QStyle::SP_FileDialogNewFolder,
        QStyle::SP_ToolBarVerticalExtensionButton,
        QStyle::SP_TrashIcon,
        QStyle::SP_FileDialogDetailedView,
        QStyle::SP_TitleBarShadeButton,
        QStyle::SP_DialogApplyButton,
        QStyle::SP_ArrowRight,
        QStyle::SP_BrowserReload,
        QStyle::SP_MediaPlay,
        QStyle::SP_BrowserStop,
        QStyle::SP_FileIcon,
        QStyle::SP_MediaVolumeMuted,
        QStyle::SP_FileDialogContentsView,
        QStyle::SP_DialogSaveButton,
        QStyle::SP_FileDialogInfoView,
        QStyle::SP_DialogHelpButton,
        QStyle::SP_DriveNetIcon,
        QStyle::SP_MessageBoxInformation,
        QStyle::SP_FileDialogListView,
        QStyle::SP_DialogCloseButton,
    };
    const QColor window = QApplication::palette().color(QPalette::Window);
    for (const QStyle::StandardPixmap which : icons) {
        SCOPED_TRACE(static_cast<int>(which));
        EXPECT_GE(iconContrast(LazyStandardIconEngine::icon(QApplication::style(), which), window),
                  kIconContrast);
    }
}

} // namespace
} // namespace tally
