#include "ProgramFolderFixture.h"
#include "app/ProgramParts.h"
#include "ui/DeviceDialog.h"
#include "ui/DeviceEditorWindow.h"
#include "ui/RebootDialog.h"
#include "ui/SettingsDialog.h"

#include <QKeySequence>
#include <QPushButton>

namespace tally::test {
namespace {

class DialogKeyboardTest : public ProgramFolderFixture {};

// The buttons that close or act in each dialog can be pressed with Alt and a
// letter of their own in that dialog.
TEST_F(DialogKeyboardTest, EachDialogsButtonsHaveMnemonicsOfTheirOwn) {
    MainWindow& bar = started();
    ProgramParts& parts = bar.parts();
    const auto named = [](const QWidget& dialog, const char* name) {
        return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    };
    const RebootDialog& reboot = parts.rebootDialog();
    struct Case {
        const char* dialog;
        std::vector<const QPushButton*> buttons;
    };
    const Case cases[] = {
        {"settings",
         {named(parts.settingsDialog(), "cancel"), named(parts.settingsDialog(), "ok"),
          named(parts.settingsDialog(), "setDefaults")}},
        {"device editor",
         {named(parts.deviceEditor(), "cancel"), named(parts.deviceEditor(), "ok")}},
        {"device",
         {named(parts.deviceEditor().deviceDialog(), "cancel"),
          named(parts.deviceEditor().deviceDialog(), "ok")}},
        {"reboot",
         {reboot.selectAllButton(), reboot.selectNoneButton(), reboot.cancelButton(),
          reboot.rebootButton()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        QStringList keys;
        for (const QPushButton* button : c.buttons) {
            ASSERT_NE(button, nullptr);
            const QKeySequence key = QKeySequence::mnemonic(button->text());
            EXPECT_FALSE(key.isEmpty()) << button->text().toStdString();
            keys << key.toString();
        }
        keys.removeDuplicates();
        EXPECT_EQ(keys.size(), static_cast<qsizetype>(c.buttons.size()));
    }
}

} // namespace
} // namespace tally::test
