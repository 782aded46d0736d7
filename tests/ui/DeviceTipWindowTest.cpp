#include "ui/DeviceTipWindow.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QSignalSpy>
#include <QTest>

namespace tally {
namespace {

// Shown for a tile at (0, 40) of a bar at (300, 200), clicked at (10, 8).
void showAt(DeviceTipWindow& tip, const std::string& tipData) {
    tip.showTip(tipData, QRect(0, 40, 36, 26), QPoint(300, 200), QPoint(10, 8));
}

TEST(DeviceTipWindowTest, TimerClosesOnlyOnceThePointerHasLeft) {
    DeviceTipWindow tip;
    QSignalSpy closed(&tip, &DeviceTipWindow::closed);
    showAt(tip, "Server,10.0.0.1,1000,500");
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
    showAt(tip, "Printer,10.0.0.9,0,0");
    EXPECT_EQ(inFront.count(), 0);
    EXPECT_EQ(tip.contents().freeSpaceText(), "UNKNOWN");
    QTest::mouseClick(&tip, Qt::LeftButton, {}, tip.gaugeRect().center());
    EXPECT_TRUE(tip.isVisible());
    showAt(tip, "Server,10.0.0.1,1000,500");
    EXPECT_EQ(inFront.count(), 1);
    QTest::mouseClick(&tip, Qt::LeftButton, {}, QPoint(10, 22)); // the address
    EXPECT_FALSE(tip.isVisible());
}

} // namespace
} // namespace tally
