// Names and paths beyond ASCII, from the settings file to the windows, the
// file system, the file again and the printed report.

#include "ProgramFolderFixture.h"
#include "app/ProgramParts.h"
#include "fakes/CommandOutput.h"
#include "platform/linux/StatvfsDiskSpace.h"
#include "support/ShellQuote.h"
#include "support/TextFields.h"
#include "ui/DeviceDialog.h"
#include "ui/DeviceEditorWindow.h"

#include <cstdio>
#include <filesystem>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace tally::test {
namespace {

// The settings file and the file system hold UTF-8 here, the locale's
// encoding; "Lager\xE9" is a Latin-1 name that UTF-8 cannot show.
class EightBitTextTest : public ProgramFolderFixture {
protected:
    static constexpr const char* kBuero = "B\xC3\xBCro";
    static constexpr const char* kLatin1Name = "Lager\xE9";

    EightBitTextTest() {
        std::filesystem::create_directories(folder.path() / "Daten-\xC3\xA9");
        std::filesystem::create_directories(folder.path() / "Ablage-\xC3\xA9");
    }

    std::string settingsText() const {
        return std::string("[Tally Lamp 2.20]\r\n") + "Device=" + kBuero + ",127.0.0.1,Yes,mb<1," +
               folder.pathOf("Daten-\xC3\xA9") + ",No,\r\n" + "Device=" + kLatin1Name +
               ",127.0.0.2,Yes,,,No,\r\n";
    }

    static QPoint centreOf(const PixelRect& rect) {
        return {rect.left + rect.width / 2, rect.top + rect.height / 2};
    }

    // Opens the device dialog on a row of the open device editor.
    static DeviceDialog& editRow(DeviceEditorWindow& editor, int row) {
        editor.table().setCurrentCell(row, 0);
        QTest::mouseClick(editor.findChild<QToolButton*>(QStringLiteral("Edit Device")),
                          Qt::LeftButton);
        return editor.deviceDialog();
    }
};

TEST_F(EightBitTextTest, ANameAndAPathWithAccentsAreShownStoredMeasuredAndPrintedAlike) {
    MainWindow& bar = checked(settingsText());

    // Shown: the tile's hint and the device dialog read the bytes as UTF-8.
    EXPECT_EQ(bar.hintAt(centreOf(bar.layout().tiles()[0])), QStringLiteral("B\u00FCro"));
    // Measured: the first cycle found the folder named with "é".
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.diskFigures(0).totalBytes != 0; }, 10000));

    DeviceEditorWindow& editor = bar.parts().deviceEditor();
    editor.openEditor();
    DeviceDialog& dialog = editRow(editor, 0);
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.nameEdit().text(), QStringLiteral("B\u00FCro"));
    QLineEdit* path = &dialog.pathEdit();
    EXPECT_EQ(path->text(), QString::fromStdString(folder.pathOf("Daten-\xC3\xA9")));
    // Typed: the share path is changed to the other folder, "é" by key.
    path->clear();
    QTest::keyClicks(path, QString::fromStdString(folder.pathOf("Ablage-")));
    QTest::sendKeyEvent(QTest::Click, path, Qt::Key_Eacute, QStringLiteral("\u00E9"),
                        Qt::NoModifier);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    // The Latin-1 name passes through the dialog untouched.
    DeviceDialog& untouched = editRow(editor, 1);
    QTest::mouseClick(untouched.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    ui.confirmAnswer = true;
    QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);

    // Stored: UTF-8 as typed, and the unedited name byte for byte.
    const std::string file = folder.read("TallyLamp.ini");
    EXPECT_NE(file.find(std::string("Device=") + kBuero + ",127.0.0.1,Yes,mb<1," +
                        folder.pathOf("Ablage-\xC3\xA9") + ",No,"),
              std::string::npos)
        << file;
    EXPECT_NE(file.find(std::string("Device=") + kLatin1Name + ",127.0.0.2,"), std::string::npos)
        << file;
    // Measured: the stored path names the real folder.
    EXPECT_TRUE(StatvfsDiskSpace().measure(bar.devices().at(0).path()).directoryExists)
        << bar.devices().at(0).path();

    // Printed: the report names the device as the window does.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar.isChecking(); }, 10000));
    bar.action(QStringLiteral("Print Current Device Status"))->trigger();
    const std::string text = commandOutput(
        "pdftotext -enc UTF-8 " + shellQuote(folder.pathOf("Device Status Report.pdf")) + " -");
    EXPECT_NE(text.find(kBuero), std::string::npos) << text;
}

} // namespace
} // namespace tally::test
