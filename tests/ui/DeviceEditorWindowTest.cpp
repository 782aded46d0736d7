/*
 * Drives the real Qt device editor window and device dialog through QTest mouse and key events.
 * DialogFixture supplies the device list, settings, settings file, clock, links, recorded UI, log
 * and file folder that the window is built on. The helpers find tool buttons by the object name
 * that is also their tooltip, and dialog push buttons by the names "ok" and "cancel". They click
 * table rows at the centre of their first cell. The tests check the table's layout, the dialog's
 * loaded values and input filters, and what Enter, Escape and closing do. They also check the list
 * and settings text that a save leaves behind.
 */
#include "ui/DeviceEditorWindow.h"

#include "DialogFixture.h"
#include "ui/DeviceDialog.h"
#include "ui/QtText.h"

#include <functional>
#include <gmock/gmock.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace tally {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct DeviceEditorWindowTest : test::DialogFixture {
    // Built from the fixture's members, which the fixture declares and so constructs first.
    DeviceEditorWindow window{devices, settings, settingsFile, clock, links};

    void openWith(const std::vector<std::string>& lines) {
        // Appends without clearing, so each test starts from the fixture's own list.
        for (const std::string& line : lines)
            devices.append(DeviceLine(line));
        window.openEditor();
        ui.calls.clear();
    }
    void tool(const char* hint) {
        // The tool button's object name and its tooltip are both the hint text, and both are
        // checked.
        auto* button = window.findChild<QToolButton*>(QString::fromLatin1(hint));
        // An ASSERT in a void helper returns only from the helper; the test goes on after
        // reporting the failure.
        ASSERT_NE(button, nullptr) << hint;
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(hint));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void clickRow(int row) {
        // Table rows are 0-based here, while the editor's grid rows are 1-based.
        QTableWidget& table = window.table();
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {},
                          table.visualItemRect(table.item(row, 0)).center());
    }
    // A view takes a double click only on the cell it saw pressed first.
    void doubleClickRow(int row) {
        QTableWidget& table = window.table();
        const QPoint at = table.visualItemRect(table.item(row, 0)).center();
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, at);
        QTest::mousePress(table.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, at);
    }
    void press(QWidget& parent, const char* objectName) {
        auto* button = parent.findChild<QPushButton*>(QString::fromLatin1(objectName));
        ASSERT_NE(button, nullptr) << objectName;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Reads a cell's text by 0-based row and column.
    std::string cell(int row, int column) const {
        return toStdString(window.table().item(row, column)->text());
    }
};

TEST_F(DeviceEditorWindowTest, ShowsTheGridWithTitlesHeightsAndCount) {
    openWith({"a,10.0.0.1,No,None,p,No,", DeviceLine::kGapText, "c,10.0.0.3,Yes,%>80,q,No,"});
    QTableWidget& table = window.table();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Device Editor"));
    EXPECT_EQ(table.horizontalHeaderItem(3)->text(), QStringLiteral("Space Check"));
    EXPECT_EQ(table.columnWidth(0), 120);
    EXPECT_GE(table.horizontalHeader()->height(), 24);
    // The list's three lines map one-to-one onto three table rows, the gap included.
    ASSERT_EQ(table.rowCount(), 3);
    // The theme's font, in rows as tall as it needs and never below 15.
    EXPECT_EQ(table.font(), QApplication::font());
    EXPECT_GE(table.rowHeight(0), std::max(15, table.fontMetrics().height()));
    // The gap row is 5 high whatever the font.
    EXPECT_EQ(table.rowHeight(1), 5);
    EXPECT_EQ(window.countLabel().text(), QStringLiteral("3/999"));
    EXPECT_THAT(log.lines(), Contains(HasSubstr("EDIT DEVICES: Window Active.")));

    clickRow(0);
    tool("Add Gap");
    // The new gap goes below row 0, so the loaded gap moves to row 2, whose first cell is a space.
    ASSERT_EQ(table.rowCount(), 4);
    EXPECT_EQ(table.rowHeight(1), 5);
    EXPECT_EQ(cell(2, 0), " ");
    // The label switches from the "3/999" form to "Total Items: 4" once the grid is edited.
    EXPECT_EQ(window.countLabel().text(), QStringLiteral("Total Items: 4"));
}

TEST_F(DeviceEditorWindowTest, AddDeviceThroughTheDialogAndSave) {
    openWith({"a,10.0.0.1,No,None,p,No,", "b,10.0.0.2,No,None,p,No,"});
    clickRow(0);
    tool("Add Device");
    DeviceDialog& dialog = window.deviceDialog();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Device"));
    EXPECT_EQ(dialog.pages().currentIndex(), 0);
    EXPECT_EQ(dialog.nameEdit().text(), QStringLiteral("localhost"));

    dialog.nameEdit().clear();
    // Spaces between words stay; what the device line cannot carry goes.
    QTest::keyClicks(&dialog.nameEdit(), QStringLiteral("mail srv,\"1\":*|"));
    EXPECT_EQ(dialog.nameEdit().text(), QStringLiteral("mail srv1"));
    // Service addresses keep their "/" and ":" as they are typed.
    for (const QString& typed :
         {QStringLiteral("tcp://db.lan:5432"), QStringLiteral("https://web.lan:8443/health?x=1")}) {
        dialog.hostEdit().clear();
        QTest::keyClicks(&dialog.hostEdit(), typed);
        EXPECT_EQ(dialog.hostEdit().text(), typed);
    }
    // The address keeps the colons of an IPv6 address.
    dialog.hostEdit().clear();
    // The leading space and the trailing comma are dropped.
    QTest::keyClicks(&dialog.hostEdit(), QStringLiteral(" fd00::2,"));
    EXPECT_EQ(dialog.hostEdit().text(), QStringLiteral("fd00::2"));
    QTest::mouseClick(&dialog.diskBox(DeviceForm::DiskCheck::FreeSpace), Qt::LeftButton);
    // One step down the unit list picks gigabytes, whose step is 1.
    QTest::keyClick(&dialog.unitList(), Qt::Key_Down);
    EXPECT_EQ(dialog.unitList().currentText(), QStringLiteral("gb free"));
    EXPECT_EQ(dialog.freeSpaceBox().singleStep(), 1);
    // Three gigabytes are written as 3 × 1024 = "mb<3072".
    dialog.freeSpaceBox().setValue(3);
    dialog.pages().setCurrentIndex(2);
    dialog.hourBox().setValue(4);
    EXPECT_EQ(dialog.hourBox().text(), QStringLiteral("04"));
    // Day box 1 is the second letter position, giving "-T-----".
    QTest::mouseClick(&dialog.dayBox(1), Qt::LeftButton);
    dialog.hourBox().setFocus();
    QTest::keyClick(&dialog.hourBox(), Qt::Key_Return); // Enter acts as OK
    EXPECT_FALSE(dialog.isVisible());

    ASSERT_EQ(window.table().rowCount(), 3);
    // Table row 1 lies directly below the clicked row 0.
    EXPECT_EQ(cell(1, 0), "mail srv1") << "placed directly below the selected row";
    EXPECT_EQ(cell(1, 3), "mb<3072");
    EXPECT_EQ(cell(1, 6), "04:00(-T-----)");
    EXPECT_EQ(window.countLabel().text(), QStringLiteral("3/999"));

    ui.confirmAnswer = true;
    press(window, "ok");
    EXPECT_FALSE(window.isVisible());
    // The starting form's Space Check is replaced by the chosen one. Its backslash field and its
    // "No" fields keep the starting values.
    EXPECT_THAT(folder.read(SettingsFile::kFileName),
                HasSubstr("\r\nDevice=mail srv1,fd00::2,No,mb<3072,\\\\,No,04:00(-T-----)\r\n"));
    EXPECT_EQ(devices.at(1).name(), "mail srv1");
    EXPECT_THAT(ui.calls, Contains("start check cycle"));
}

TEST_F(DeviceEditorWindowTest, ADeviceWithoutANameIsRefusedAndAGapStillWorks) {
    openWith({"a,10.0.0.1,No,None,p,No,", "b,10.0.0.2,No,None,p,No,"});
    DeviceDialog& dialog = window.deviceDialog();
    struct Case {
        const char* what;
        const char* tool;
    };
    // Runs the same empty-name check for editing an existing device and for adding a new one.
    for (const Case& c : {Case{"edit the first row", "Edit Device"}, Case{"add", "Add Device"}}) {
        ui.calls.clear();
        clickRow(0);
        tool(c.tool);
        ASSERT_TRUE(dialog.isVisible()) << c.what;
        dialog.pages().setCurrentIndex(2);
        dialog.nameEdit().clear();
        // The name is cleared while the third page is showing.
        press(dialog, "ok");
        EXPECT_TRUE(dialog.isVisible()) << c.what;
        // On refusal the dialog stays open and returns to its first page, where the name field is.
        EXPECT_EQ(dialog.pages().currentIndex(), 0) << c.what;
        EXPECT_EQ(ui.calls, std::vector<std::string>{std::string("warning: ") +
                                                     DeviceEditor::kNameMissingText})
            << c.what;
        // The refused edit leaves both rows as they were, and the first keeps its name.
        ASSERT_EQ(window.table().rowCount(), 2) << c.what;
        EXPECT_EQ(cell(0, 0), "a") << c.what;
        press(dialog, "cancel");
    }

    clickRow(0);
    tool("Add Gap");
    ui.confirmAnswer = true;
    press(window, "ok");
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices.at(0).name(), "a");
    EXPECT_TRUE(devices.at(1).isGap());
    EXPECT_EQ(devices.at(2).name(), "b");
    // An empty seventh field is saved as a space. The new gap row, with two empty cells, is saved
    // as five spaces then two empty fields.
    EXPECT_THAT(savedSettings(),
                HasSubstr("\r\nDevice=a,10.0.0.1,No,None,p,No, \r\nDevice= , , , , "
                          ",,\r\nDevice=b,10.0.0.2,No,None,p,No, \r\n"));
}

TEST_F(DeviceEditorWindowTest, EscapeInTheDeviceDialogKeepsWhatWasTypedLikeCancel) {
    openWith({"a,10.0.0.1,No,None,p,No,"});
    DeviceDialog& dialog = window.deviceDialog();
    struct Way {
        const char* what;
        std::function<void()> close;
    };
    const Way ways[] = {
        {"Cancel", [&] { press(dialog, "cancel"); }},
        {"Escape", [&] { QTest::keyClick(&dialog.hostEdit(), Qt::Key_Escape); }},
        {"close button", [&] { dialog.close(); }},
    };
    // The hour rises to 4, 5 and then 6, so every way of closing leaves a value that no earlier
    // round left.
    int hour = 3;
    for (const Way& way : ways) {
        ++hour;
        tool("Add Device");
        ASSERT_TRUE(dialog.isVisible()) << way.what;
        // Builds a name unique to this way, such as "typedclosebutton".
        const QString typed = QStringLiteral("typed") + QString::fromLatin1(way.what).remove(u' ');
        dialog.nameEdit().setText(typed);
        dialog.pages().setCurrentIndex(2);
        dialog.hourBox().setValue(hour);
        way.close();
        EXPECT_FALSE(dialog.isVisible()) << way.what;
        EXPECT_EQ(window.table().rowCount(), 1) << way.what << ": nothing added";
        tool("Add Device");
        // Reopening Add Device shows what was typed before the close, not the starting values.
        EXPECT_EQ(dialog.nameEdit().text(), typed) << way.what;
        EXPECT_EQ(dialog.hourBox().value(), hour) << way.what;
        // Closes the dialog so the next round opens it afresh.
        press(dialog, "cancel");
    }
}

TEST_F(DeviceEditorWindowTest, DoubleClickEditsADeviceButNotAGap) {
    openWith({"big,10.0.0.5,Yes,mb<2048,\\\\big\\d,Yes,03:30(M-W-F--)", DeviceLine::kGapText});
    doubleClickRow(1);
    // A double-click on the gap selects grid row 2 but opens no dialog.
    EXPECT_EQ(window.editor().grid().selectedRow(), 2);
    EXPECT_FALSE(window.deviceDialog().isVisible());

    doubleClickRow(0);
    DeviceDialog& dialog = window.deviceDialog();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Device"));
    // The stored "mb<2048" loads as 2 gigabytes.
    EXPECT_EQ(dialog.freeSpaceBox().value(), 2);
    EXPECT_EQ(dialog.unitList().currentText(), QStringLiteral("gb free"));
    EXPECT_EQ(dialog.hourBox().text(), QStringLiteral("03"));
    EXPECT_EQ(dialog.minuteBox().text(), QStringLiteral("30"));
    std::vector<bool> days;
    for (std::size_t day = 0; day < 7; ++day)
        days.push_back(dialog.dayBox(day).isChecked());
    EXPECT_THAT(days, ElementsAre(true, false, true, false, true, false, false));

    // Enter in a field acts as OK and writes the row back unchanged.
    dialog.hostEdit().setFocus();
    QTest::keyClick(&dialog.hostEdit(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(cell(0, 3), "mb<2048");
    EXPECT_EQ(cell(0, 6), "03:30(M-W-F--)");
}

TEST_F(DeviceEditorWindowTest, CancelLeavesTheListAndNoKeepsItUnsaved) {
    openWith({"a,10.0.0.1,No,None,p,No,", "b,10.0.0.2,No,None,p,No,"});
    tool("Delete Device");
    // Cancel discards the delete, so the list keeps both devices and no save question is asked.
    press(window, "cancel");
    EXPECT_EQ(devices.size(), 2u);
    EXPECT_THAT(ui.calls, ::testing::IsEmpty());

    window.openEditor();
    // Opening again reloads from the list, so the abandoned delete is gone.
    EXPECT_EQ(window.table().rowCount(), 2) << "abandoned edits are gone";
    tool("Delete Device");
    QTest::keyClick(&window, Qt::Key_Escape); // acts as Cancel
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.editor().changed());
    EXPECT_EQ(devices.size(), 2u);

    window.openEditor();
    ui.calls.clear();
    tool("Delete Device");
    ui.confirmAnswer = false;
    // With a no answer the delete still applies to the list, but nothing is written to the
    // settings file.
    press(window, "ok");
    EXPECT_EQ(devices.size(), 1u);
    EXPECT_THAT(ui.calls, ElementsAre("confirm: Do you wish to save changes now?", "rebuild bar",
                                      "start check cycle"));
    EXPECT_FALSE(folder.read(SettingsFile::kFileName).size() > 0);
}

} // namespace
} // namespace tally

namespace tally {
namespace {

// Via and a maintenance window chosen in the real dialog reach the grid's
// Via column and the saved file; a loop keeps the dialog open.
TEST_F(DeviceEditorWindowTest, ViaAndMaintenanceAreChosenInTheDialogAndSaved) {
    // Fixes the clock, which sets the starting until moment and the end of the four-hour window
    // below.
    clock.now = {2026, 12, 14, 9, 30, 0, 1, 3600};
    openWith({"switch,10.0.0.1,No,None,p,No,", "camera,10.0.0.2,No,None,p,No,"});
    QTableWidget& table = window.table();
    // The table has every grid column, the Via column included.
    EXPECT_EQ(table.columnCount(), DeviceGrid::kColumns);
    EXPECT_EQ(table.horizontalHeaderItem(DeviceGrid::kViaColumn)->text(), QStringLiteral("Via"));

    doubleClickRow(1);
    DeviceDialog& dialog = window.deviceDialog();
    ASSERT_TRUE(dialog.isVisible());
    QStringList choices;
    for (int i = 0; i < dialog.viaList().count(); ++i)
        choices << dialog.viaList().itemText(i);
    // The Via list offers "(none)" first, then every other device; the camera is not offered for
    // itself.
    EXPECT_EQ(choices, QStringList({QStringLiteral("(none)"), QStringLiteral("switch")}));
    EXPECT_EQ(dialog.maintenanceList().currentIndex(), 0);
    EXPECT_FALSE(dialog.untilEdit().isEnabled());
    dialog.viaList().setCurrentIndex(1);
    // Index 2 is the four-hour window; index 0 means no window and keeps the until field disabled.
    dialog.maintenanceList().setCurrentIndex(2);
    EXPECT_EQ(dialog.maintenanceList().currentText(), QStringLiteral("Maintenance for 4 h"));
    press(dialog, "ok");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(cell(1, DeviceGrid::kViaColumn), "switch");

    // The switch through the camera would close a loop.
    doubleClickRow(0);
    dialog.viaList().setCurrentIndex(1);
    EXPECT_EQ(dialog.viaList().currentText(), QStringLiteral("camera"));
    ui.calls.clear();
    press(dialog, "ok");
    EXPECT_TRUE(dialog.isVisible());
    // The camera already goes through the switch, so the switch through the camera closes a loop,
    // and the dialog stays open.
    EXPECT_THAT(ui.calls, ElementsAre(HasSubstr("refused: a loop: switch -> camera -> switch")));
    // Until a chosen moment instead.
    dialog.viaList().setCurrentIndex(0);
    // The last entry is a chosen end moment, and only that entry enables the until field.
    dialog.maintenanceList().setCurrentIndex(dialog.maintenanceList().count() - 1);
    EXPECT_TRUE(dialog.untilEdit().isEnabled());
    EXPECT_EQ(dialog.untilEdit().dateTime(),
              QDateTime(QDate(2026, 12, 15), QTime(8, 0))); // tomorrow 08:00 to start from
    dialog.untilEdit().setDateTime(QDateTime(QDate(2026, 12, 20), QTime(17, 45)));
    press(dialog, "ok");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(cell(0, DeviceGrid::kViaColumn), "");

    ui.confirmAnswer = true;
    press(window, "ok");
    // The four-hour window starting at 09:30 is saved as an end at 13:30, written after the
    // switch's chosen end.
    EXPECT_THAT(savedSettings(),
                HasSubstr("\r\nVia=camera,switch\r\nMaintenance=switch,until 2026-12-20 "
                          "17:45\r\nMaintenance=camera,until 2026-12-14 13:30\r\n"));
    EXPECT_EQ(settings.via, (std::vector<ViaLink>{{"camera", "switch"}}));

    // Opened again, the dialog shows what was saved.
    window.openEditor();
    doubleClickRow(1);
    EXPECT_EQ(dialog.viaList().currentText(), QStringLiteral("switch"));
    // The saved four-hour window reloads as the last entry, an until moment holding its end time.
    EXPECT_EQ(dialog.maintenanceList().currentIndex(), dialog.maintenanceList().count() - 1);
    EXPECT_EQ(dialog.untilEdit().dateTime(), QDateTime(QDate(2026, 12, 14), QTime(13, 30)));
    press(dialog, "cancel");
}

} // namespace
} // namespace tally
