#include "core/EventLog.h"
#include "fakes/FakeClock.h"
#include "ui/DeviceTipWindow.h"
#include "ui/EventLogWindow.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPalette>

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

} // namespace
} // namespace tally
