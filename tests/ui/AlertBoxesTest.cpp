#include "ui/QtMessageBoxes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace tally {
namespace {

int visibleMessageBoxes() {
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(window) != nullptr && window->isVisible())
            ++count;
    return count;
}

// Alert boxes are shown and left on screen: the call returns at once (a
// modal box would hold the test here), a newer text of a kind replaces the
// open box's, and only a box the user closed makes way for a new one.
TEST(AlertBoxesTest, AlertsWaitForNobodyAndKeepOneBoxPerKind) {
    QtMessageBoxes boxes;
    boxes.alert(AlertBoxKind::Failure, AlertBoxLook::Warning, "Device failure: A.");
    QMessageBox* failure = boxes.openAlert(AlertBoxKind::Failure);
    ASSERT_NE(failure, nullptr);
    EXPECT_FALSE(failure->isModal());
    EXPECT_EQ(failure->windowTitle(), QStringLiteral("Tally Lamp v2.22"));
    EXPECT_EQ(failure->icon(), QMessageBox::Warning);

    boxes.alert(AlertBoxKind::Failure, AlertBoxLook::Warning, "Device failure: B.");
    EXPECT_EQ(boxes.openAlert(AlertBoxKind::Failure), failure);
    EXPECT_EQ(failure->text(), QStringLiteral("Device failure: B."));
    EXPECT_EQ(visibleMessageBoxes(), 1);

    // Another kind has a box of its own; a joined text changes the look.
    boxes.alert(AlertBoxKind::LowDisk, AlertBoxLook::Information, "Low Disk space: Mail.");
    boxes.alert(AlertBoxKind::LowDisk, AlertBoxLook::Warning,
                "Low Disk space: Web.\n\r\n\rDevice back on-line: A.");
    QMessageBox* lowDisk = boxes.openAlert(AlertBoxKind::LowDisk);
    ASSERT_NE(lowDisk, nullptr);
    EXPECT_NE(lowDisk, failure);
    EXPECT_EQ(lowDisk->icon(), QMessageBox::Warning);
    EXPECT_EQ(lowDisk->text(), QStringLiteral("Low Disk space: Web.\n\nDevice back on-line: A."));
    EXPECT_EQ(boxes.openAlert(AlertBoxKind::BackOnline), nullptr);
    EXPECT_EQ(visibleMessageBoxes(), 2);

    // The user answers the failure box; the next failure opens a new one.
    failure->button(QMessageBox::Ok)->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(boxes.openAlert(AlertBoxKind::Failure), nullptr);
    EXPECT_EQ(visibleMessageBoxes(), 1);
    boxes.alert(AlertBoxKind::Failure, AlertBoxLook::Warning, "Device failure: C.");
    ASSERT_NE(boxes.openAlert(AlertBoxKind::Failure), nullptr);
    EXPECT_EQ(boxes.openAlert(AlertBoxKind::Failure)->text(), QStringLiteral("Device failure: C."));
    EXPECT_EQ(visibleMessageBoxes(), 2);
}

} // namespace
} // namespace tally
