#include "ui/DeviceTipWindow.h"

#include "fakes/TemporaryFolder.h"
#include "platform/linux/LibZipSkinStore.h"
#include "ui/models/SkinCatalog.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace tally {
namespace {

// Shown for a tile at (0, 40) of a bar at (300, 200), clicked at (10, 8).
void showAt(DeviceTipWindow& tip, const DiskFigures& disk) {
    tip.showTip(disk, QRect(0, 40, 36, 26), QPoint(300, 200), QPoint(10, 8));
}

TEST(DeviceTipWindowTest, TimerClosesOnlyOnceThePointerHasLeft) {
    DeviceTipWindow tip;
    QSignalSpy closed(&tip, &DeviceTipWindow::closed);
    showAt(tip, {"Server", "10.0.0.1", 1000, 500});
    ASSERT_TRUE(tip.isVisible());
    EXPECT_EQ(tip.geometry().topLeft(), QPoint(300 + 10 + 2 - tip.width(), 240 + 8 - 2));
    QCursor::setPos(tip.geometry().center());
    if (QCursor::pos() != tip.geometry().center())
        GTEST_SKIP() << "this window system does not move the pointer";
    tip.closeTip(true);
    EXPECT_TRUE(tip.isVisible());
    QCursor::setPos(tip.geometry().bottomRight() + QPoint(40, 40));
    tip.closeTip(true);
    EXPECT_FALSE(tip.isVisible());
    EXPECT_EQ(closed.count(), 1);
}

TEST(DeviceTipWindowTest, UnknownFreeSpaceKeepsTheBarOnTopAndAClickOnTheGaugeDoesNotClose) {
    DeviceTipWindow tip;
    QSignalSpy inFront(&tip, &DeviceTipWindow::freeSpaceShown);
    showAt(tip, {"Printer", "10.0.0.9", 0, 0});
    EXPECT_EQ(inFront.count(), 0);
    EXPECT_EQ(tip.contents().freeSpaceText(), "UNKNOWN");
    QTest::mouseClick(&tip, Qt::LeftButton, {}, tip.gaugeRect().center());
    EXPECT_TRUE(tip.isVisible());
    showAt(tip, {"Server", "10.0.0.1", 1000, 500});
    EXPECT_EQ(inFront.count(), 1);
    QTest::mouseClick(&tip, Qt::LeftButton, {}, QPoint(10, 22)); // the address
    EXPECT_FALSE(tip.isVisible());
}

// Answered in 20 ms, all lost, answered in 10 ms with one echo lost.
const std::deque<LatencyHistory::Check> kChecks = {{2, {20000, 20000}}, {2, {}}, {2, {10000}}};

TEST(DeviceTipWindowTest, ACheckedDeviceGetsTheStripBelowTheUnchangedDiskFigures) {
    DeviceTipWindow tip;
    showAt(tip, {"Server", "10.0.0.1", 1000, 500});
    EXPECT_TRUE(tip.strip().empty());
    EXPECT_EQ(tip.height(), 67);
    const QRect gauge = tip.gaugeRect();
    const int narrowWidth = tip.width();

    tip.showTip({"Server", "10.0.0.1", 1000, 500}, QRect(0, 40, 36, 26), QPoint(300, 200),
                QPoint(10, 8), kChecks);
    EXPECT_EQ(tip.strip().line(), "rtt min/avg/max 10.0/16.7/20.0 ms, loss 50 %");
    EXPECT_EQ(tip.gaugeRect(), gauge);
    EXPECT_EQ(tip.chartRect().top(), 67 + 4);
    EXPECT_EQ(tip.height(), 113);
    EXPECT_GT(tip.width(), narrowWidth); // the line is wider than the name
    // Still hanging from beside the pointer at (310, 248).
    EXPECT_EQ(tip.geometry().topRight(), QPoint(310 + 2 - 1, 248 - 2));

    // The painted chart: bars of the newest three slots, bottom up.
    const QImage image = tip.grab().toImage();
    const QRect chart = tip.chartRect();
    const auto at = [&](int slotFromRight, int pixelsUp) {
        return QColor(
            image.pixel(chart.right() - 1 - 2 * slotFromRight, chart.bottom() - pixelsUp));
    };
    EXPECT_EQ(at(2, 0), tip.answeredColour()); // 20 ms of 20: full height
    EXPECT_EQ(at(2, 23), tip.answeredColour());
    EXPECT_EQ(at(1, 23), tip.failedColour());  // every echo lost
    EXPECT_EQ(at(0, 0), tip.answeredColour()); // 10 ms of 20: half height
    EXPECT_NE(at(0, 15), tip.answeredColour());
    EXPECT_EQ(at(0, 23), tip.failedColour());  // one echo lost: marked on top
    EXPECT_NE(at(3, 0), tip.answeredColour()); // never checked that far back

    // A failed device's reason takes a row under its address and pushes
    // the figures and the strip down by it.
    tip.showTip({"Server", "10.0.0.1", 1000, 500}, QRect(0, 40, 36, 26), QPoint(300, 200),
                QPoint(10, 8), kChecks, "HTTP 404");
    EXPECT_EQ(tip.shownReason(), QStringLiteral("HTTP 404"));
    EXPECT_EQ(tip.gaugeRect(), gauge.translated(0, DeviceTipWindow::kReasonHeight));
    EXPECT_EQ(tip.chartRect().top(), 67 + DeviceTipWindow::kReasonHeight + 4);
    EXPECT_EQ(tip.height(), 113 + DeviceTipWindow::kReasonHeight);

    // Without checks the strip goes again.
    showAt(tip, {"Server", "10.0.0.1", 1000, 500});
    EXPECT_TRUE(tip.strip().empty());
    EXPECT_EQ(tip.height(), 67);
    EXPECT_TRUE(tip.chartRect().isEmpty());
}

// Whether some square of side pixels, all of the colour, lies in the image.
bool hasSquareOf(const QImage& image, QColor colour, int side) {
    for (int top = 0; top + side <= image.height(); ++top)
        for (int left = 0; left + side <= image.width(); ++left) {
            bool all = true;
            for (int y = top; all && y < top + side; ++y)
                for (int x = left; all && x < left + side; ++x)
                    all = QColor(image.pixel(x, y)) == colour;
            if (all)
                return true;
        }
    return false;
}

TEST(DeviceTipWindowTest, TheOrangeStaysAThinFrameAroundPanelAndStrip) {
    const QColor orange(218, 125, 22);
    DeviceTipWindow tip;
    // A short name: the strip's summary line makes the window wider than
    // the name alone would.
    tip.showTip({"PC", "10.0.0.1", 1000, 500}, QRect(0, 40, 36, 26), QPoint(300, 200),
                QPoint(10, 8), kChecks);
    const QImage image = tip.grab().toImage();
    EXPECT_TRUE(hasSquareOf(image, orange, 1)); // the frame is there
    EXPECT_FALSE(hasSquareOf(image, orange, 3)) << "orange wider than the frame";
}

TEST(DeviceTipWindowTest, TheTallerTipClickedAtTheScreensBottomStaysInsideTheWorkArea) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    DeviceTipWindow tip;
    // A bar along the bottom edge, clicked 20 pixels into its tile.
    tip.showTip({"Server", "10.0.0.1", 1000, 500}, QRect(40, 0, 26, 36),
                QPoint(area.left() + 200, area.bottom() - 35), QPoint(10, 20), kChecks);
    EXPECT_EQ(tip.height(), 113);
    EXPECT_TRUE(area.contains(tip.geometry()))
        << "tip " << tip.geometry().top() << "-" << tip.geometry().bottom() << ", area to "
        << area.bottom();
}

// The tip's texts take the application's font and grow its rows to fit:
// every text's advance and height against its rectangle, as a cut label
// would show, at the default font and at larger ones.
TEST(DeviceTipWindowTest, EveryTextFitsWhateverTheApplicationsFont) {
    struct FontCase {
        const char* what;
        qreal points; // or
        int pixels;
    };
    const FontCase cases[] = {{"the default font", 0, 0},
                              {"14 points", 14, 0},
                              {"20 points", 20, 0},
                              {"24 pixels", 0, 24}};
    const QFont saved = QApplication::font();
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.what);
        QFont font = saved;
        if (c.points > 0)
            font.setPointSizeF(c.points);
        if (c.pixels > 0)
            font.setPixelSize(c.pixels);
        QApplication::setFont(font);
        DeviceTipWindow tip;
        tip.showTip({"Server", "10.0.0.1", 1000, 500}, QRect(0, 40, 36, 26), QPoint(300, 200),
                    QPoint(10, 8), kChecks, "HTTP 404",
                    {"up 99.93 % 24 h, 99.8 % 7 d, 100 % 30 d", "last down 2026-12-11 03:12"});
        QApplication::setFont(saved);
        const std::vector<DeviceTipWindow::PlacedText> texts = tip.texts();
        ASSERT_EQ(texts.size(), 9u); // name, address, reason, gauge, free, scale, line, 2 lines
        EXPECT_EQ(texts.front().font.family(), font.family());
        const QRect inside = tip.rect().adjusted(1, 1, -1, -1); // within the orange frame
        for (const DeviceTipWindow::PlacedText& text : texts) {
            const QFontMetrics metrics(text.font);
            EXPECT_LE(metrics.horizontalAdvance(text.text), text.rect.width())
                << text.text.toStdString();
            EXPECT_LE(metrics.height(), text.rect.height()) << text.text.toStdString();
            EXPECT_TRUE(inside.contains(text.rect)) << text.text.toStdString();
        }
        // The tip's texts keep their sizes beside the application's.
        const QFontMetrics application(font);
        const QFontMetrics name(texts.front().font);
        EXPECT_NEAR(name.height(), application.height() * 8.0 / 9.0, 2.0);
    }
}

TEST(DeviceTipWindowTest, BarsTakeTheColoursOfTheSkinsTiles) {
    test::TemporaryFolder folder;
    std::filesystem::create_directories(folder.path() / "opus");
    const QColor lamp(30, 90, 220);
    const auto bitmap = [&](const char* name, const QColor& colour) {
        QImage image(24, 36, QImage::Format_RGB32);
        image.fill(QColor(43, 52, 64)); // the grey body of the tile
        image.setPixelColor(12, 18, colour);
        ASSERT_TRUE(
            image.save(QString::fromStdString(folder.pathOf("opus/" + std::string(name))), "BMP"));
    };
    bitmap("hOK.bmp", lamp);
    bitmap("hDead.bmp", QColor(60, 60, 60)); // no colour of its own: the fallback stays
    LibZipSkinStore store;
    SkinCatalog skins(store, folder.path().string() + "/");
    ASSERT_TRUE(skins.resolveForRebuild());

    DeviceTipWindow tip;
    const QColor fallbackFailed = tip.failedColour();
    tip.useSkin(skins, Orientation::Horizontal);
    EXPECT_EQ(tip.answeredColour(), lamp);
    EXPECT_EQ(tip.failedColour(), fallbackFailed);
    tip.showTip({"Server", "10.0.0.1", 1000, 500}, QRect(0, 40, 36, 26), QPoint(300, 200),
                QPoint(10, 8), kChecks);
    const QImage image = tip.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(tip.chartRect().right() - 1, tip.chartRect().bottom())), lamp);
}

} // namespace
} // namespace tally

namespace tally {
namespace {

TEST(DeviceTipHistory, UptimeAndLastOutageGoUnderTheChartOnTheWholeWidth) {
    DeviceTipWindow tip;
    const std::deque<LatencyHistory::Check> checks = {{2, {20000, 20000}}, {2, {}}};
    tip.showTip({"Server", "10.0.0.1", 1000, 500}, QRect(0, 40, 36, 26), QPoint(300, 200),
                QPoint(10, 8), checks);
    const QRect chart = tip.chartRect();
    const QSize without = tip.size();
    const std::vector<std::string> lines = {
        "up 99.93 % 24 h, 99.8 % 7 d, 100 % 30 d",
        "last down 2026-12-11 03:12, 4 min, a rather long reason that widens the tip"};
    tip.showTip({"Server", "10.0.0.1", 1000, 500}, QRect(0, 40, 36, 26), QPoint(300, 200),
                QPoint(10, 8), checks, "", lines);
    EXPECT_EQ(tip.historyLines(), lines);
    const QRect history = tip.historyRect();
    EXPECT_GE(history.top(), chart.bottom());
    EXPECT_GT(tip.height(), without.height() + 15);
    EXPECT_GT(tip.width(), without.width());
    EXPECT_EQ(history.width(), tip.width() - 2);
    // Hanging at the same height beside the pointer, moved right only as
    // far as the screen's left edge asks.
    EXPECT_EQ(tip.geometry().top(), 248 - 2);
    EXPECT_GE(tip.geometry().left(), 0);
    // Panel colour, not the orange frame, at the right end of every row.
    const QImage image = tip.grab().toImage();
    const QColor panel = QColor(image.pixel(history.left() + 1, history.top() + 1));
    for (const int y : {chart.top() + 1, history.top() + 1, history.bottom() - 1})
        EXPECT_EQ(QColor(image.pixel(tip.width() - 3, y)), panel) << y;

    // Without a history the lines go again.
    tip.showTip({"Server", "10.0.0.1", 1000, 500}, QRect(0, 40, 36, 26), QPoint(300, 200),
                QPoint(10, 8), checks);
    EXPECT_EQ(tip.size(), without);
    EXPECT_TRUE(tip.historyRect().isEmpty());
}

} // namespace
} // namespace tally

namespace tally {
namespace {

// A quiet device's lines go above its history; its menu holds the tip's
// commands and passes the chosen one on with the device's name.
TEST(DeviceTipQuiet, LinesAboveTheHistoryAndTheMenuPassesTheCommandOn) {
    DeviceTipWindow tip;
    QSignalSpy chosen(&tip, &DeviceTipWindow::commandChosen);
    const QuietTip quiet(
        {.unreachableThrough = "Switch", .acknowledgedAt = "2026-12-14 09:05", .failing = true});
    const std::vector<std::string> history = {"up 99.93 % 24 h, 99.8 % 7 d, 100 % 30 d"};
    tip.showTip({"Camera", "10.0.0.7", 1000, 500}, QRect(0, 40, 36, 26), QPoint(300, 200),
                QPoint(10, 8), kChecks, "", history, quiet);
    EXPECT_EQ(tip.quietLines(), QStringList({QStringLiteral("unreachable through Switch"),
                                             QStringLiteral("acknowledged at 2026-12-14 09:05")}));
    EXPECT_EQ(tip.historyLines(), history);
    std::vector<QString> painted;
    for (const DeviceTipWindow::PlacedText& text : tip.texts())
        painted.push_back(text.text);
    ASSERT_GE(painted.size(), 3u);
    EXPECT_EQ(std::vector<QString>(painted.end() - 3, painted.end()),
              (std::vector<QString>{tip.quietLines()[0], tip.quietLines()[1],
                                    QString::fromStdString(history[0])}));
    EXPECT_TRUE(tip.historyRect().contains(tip.texts().back().rect));

    // A right click leaves the tip open for its menu.
    QTest::mouseClick(&tip, Qt::RightButton, {}, QPoint(10, 22));
    EXPECT_TRUE(tip.isVisible());
    QStringList captions;
    for (const QAction* entry : tip.menu().actions())
        captions << entry->text();
    EXPECT_EQ(captions, QStringList({QStringLiteral("Maintenance for 1 h"),
                                     QStringLiteral("Maintenance for 4 h"),
                                     QStringLiteral("Maintenance until tomorrow 08:00")}))
        << "an acknowledged device is not acknowledged again";
    tip.menu().actions()[1]->trigger();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].value<std::string>(), "Camera");
    EXPECT_EQ(chosen[0][1].value<QuietTip::Command>(),
              (QuietTip::Command{QuietTip::Command::Kind::Maintenance,
                                 MaintenanceChoice::Period::FourHours}));
    EXPECT_FALSE(tip.isVisible());

    // Failing and not yet acknowledged: the menu offers it first.
    tip.showTip({"Printer", "10.0.0.9", 0, 0}, QRect(0, 40, 36, 26), QPoint(300, 200),
                QPoint(10, 8), {}, "", {}, QuietTip({.failing = true}));
    EXPECT_TRUE(tip.quietLines().isEmpty());
    EXPECT_TRUE(tip.historyRect().isEmpty());
    ASSERT_EQ(tip.menu().actions().size(), 4);
    tip.menu().actions()[0]->trigger();
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen[1][0].value<std::string>(), "Printer");
    EXPECT_EQ(chosen[1][1].value<QuietTip::Command>().kind, QuietTip::Command::Kind::Acknowledge);
}

} // namespace
} // namespace tally
