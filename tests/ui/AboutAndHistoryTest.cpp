/*
 * Opens the About and Version History windows with the dialog fixture's log, host and ui, then
 * checks their size, flags, content and log line, and that a click closes each one.
 */
#include "DialogFixture.h"
#include "ui/AboutWindow.h"
#include "ui/QtText.h"
#include "ui/VersionHistoryWindow.h"
#include "ui/models/VersionHistory.h"

#include <gmock/gmock.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace tally {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using AboutAndHistoryTest = test::DialogFixture;

TEST_F(AboutAndHistoryTest, AboutShowsTheReleaseOnTheArtworkAndAClickHidesIt) {
    AboutWindow about(log, host);
    about.openAbout();
    EXPECT_TRUE(about.isVisible());
    EXPECT_EQ(about.size(), QSize(400, 230));
    EXPECT_TRUE(about.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("ABOUT: Window Active.")));
    // Opening About makes exactly one ui call, "wait while checking".
    EXPECT_THAT(ui.calls, ElementsAre("wait while checking"));

    // The release number is drawn in its red over the artwork, and only there.
    const QImage shown = about.grab().toImage();
    const QImage plain = AboutWindow::artwork().toImage();
    int red = 0;
    int elsewhere = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            // Each pixel is compared with the bare artwork. Every pixel that differs must lie in
            // the band from x 370 and y 191 to 206, and more than ten must differ, so the release
            // number is drawn there and nowhere else.
            if (shown.pixel(x, y) == plain.pixel(x, y))
                continue;
            const bool inPlace = x >= 370 && y >= 191 && y < 207;
            inPlace ? ++red : ++elsewhere;
        }
    }
    EXPECT_GT(red, 10);
    EXPECT_EQ(elsewhere, 0);

    // A left click anywhere on the frameless window hides it; (50, 50) is just a point inside it.
    QTest::mouseClick(&about, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_FALSE(about.isVisible());
}

TEST_F(AboutAndHistoryTest, VersionHistoryShowsTheReleasesOnTop) {
    VersionHistoryWindow history(log, host);
    history.openHistory();
    EXPECT_TRUE(history.isVisible());
    EXPECT_EQ(history.windowTitle(), QStringLiteral("Version History"));
    EXPECT_EQ(history.size(), QSize(479, 248));
    EXPECT_TRUE(history.windowFlags() & Qt::WindowStaysOnTopHint);
    QPlainTextEdit& text = history.historyText();
    EXPECT_TRUE(text.isReadOnly());
    EXPECT_EQ(text.palette().color(QPalette::Base), QColor(255, 255, 176));
    // Empty lines are skipped, so the count matches the model's lines one for one. The last line
    // shown is the first release.
    const QStringList lines = text.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(static_cast<std::size_t>(lines.size()), VersionHistory::lines().size());
    EXPECT_EQ(lines.back(), QStringLiteral("  V1.00 : Initial build "));
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("VERSION HISTORY: Window Active.")));

    // The OK button is found by its object name "ok".
    QTest::mouseClick(history.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    EXPECT_FALSE(history.isVisible());
}

} // namespace
} // namespace tally
