/*
 * Checks from the keyboard and layout side the dialogs of a program started by
 * ProgramFolderFixture. Buttons are found by object name or by accessors of the dialog. The first
 * test asks that every button has an Alt mnemonic no other button in its dialog shares. The second
 * asks that each dialog keep its closing buttons in exactly one direct-child QDialogButtonBox with
 * the Accept and Reject roles.
 */
#include "ProgramFolderFixture.h"
#include "app/ProgramParts.h"
#include "ui/DeviceDialog.h"
#include "ui/DeviceEditorWindow.h"
#include "ui/NewReleaseWindow.h"
#include "ui/RebootDialog.h"
#include "ui/SettingsDialog.h"
#include "ui/VersionHistoryWindow.h"

#include <QDialogButtonBox>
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
    // findChild returns null when no button has that object name, which ASSERT_NE then reports.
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
            // mnemonic reads the letter marked with "&" in the text as an Alt shortcut; text with
            // no mark gives an empty sequence.
            const QKeySequence key = QKeySequence::mnemonic(button->text());
            EXPECT_FALSE(key.isEmpty()) << button->text().toStdString();
            keys << key.toString();
        }
        // A shared key shrinks the list: the four reboot buttons must give four distinct keys.
        keys.removeDuplicates();
        EXPECT_EQ(keys.size(), static_cast<qsizetype>(c.buttons.size()));
    }
}

// Every dialog's closing buttons sit in one button box, so they come in the
// platform's order, the same in all of them; OK leads the Accept role.
TEST_F(DialogKeyboardTest, EveryDialogsButtonsSitInOneButtonBoxInThePlatformsOrder) {
    MainWindow& bar = started();
    ProgramParts& parts = bar.parts();
    const auto named = [](const QWidget& dialog, const char* name) {
        return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    };
    struct Case {
        const char* dialog;
        const QWidget* window;
        const QPushButton* accept;
        const QPushButton* reject; // null when the window only closes
    };
    const Case cases[] = {
        {"settings", &parts.settingsDialog(), named(parts.settingsDialog(), "ok"),
         named(parts.settingsDialog(), "cancel")},
        {"device editor", &parts.deviceEditor(), named(parts.deviceEditor(), "ok"),
         named(parts.deviceEditor(), "cancel")},
        {"device", &parts.deviceEditor().deviceDialog(),
         named(parts.deviceEditor().deviceDialog(), "ok"),
         named(parts.deviceEditor().deviceDialog(), "cancel")},
        {"reboot", &parts.rebootDialog(), parts.rebootDialog().rebootButton(),
         parts.rebootDialog().cancelButton()},
        {"new release", &parts.newReleaseWindow(), parts.newReleaseWindow().okButton(), nullptr},
        {"version history", &parts.versionHistory(), named(parts.versionHistory(), "ok"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        // Direct children only, so a box nested deeper in the layout does not count, and a second
        // box fails the test.
        const auto boxes =
            c.window->findChildren<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(boxes.size(), 1);
        const QDialogButtonBox& box = *boxes.front();
        ASSERT_NE(c.accept, nullptr);
        // buttonRole takes a pointer to a non-const button, hence the cast; the role is only read.
        EXPECT_EQ(box.buttonRole(const_cast<QPushButton*>(c.accept)), QDialogButtonBox::AcceptRole);
        // The new release and version history windows have no reject button, so only their accept
        // role is checked.
        if (c.reject != nullptr) {
            EXPECT_EQ(box.buttonRole(const_cast<QPushButton*>(c.reject)),
                      QDialogButtonBox::RejectRole);
        }
    }
}

} // namespace
} // namespace tally::test
