/*
 * Widget-level tests of SettingsDialog built on DialogFixture, which supplies the settings, the
 * settings file, the recording ui, the device list, the log, the fake browser and the skin-folder
 * helpers. SetUp makes three skins, sorts the fake's skin names and builds the dialog. startUp
 * writes a settings body, loads it, opens the dialog and clears the recorded calls, so that each
 * test sees only what it does itself. Tests press buttons by object name, type into fields and
 * move the track bars, then check the saved file text, the settings values and the recorded
 * questions.
 */
#include "ui/SettingsDialog.h"

#include "DialogFixture.h"
#include "support/PasswordScrambling.h"
#include "ui/QtText.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

namespace tally {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The text the recording ui logs when the dialog asks whether to save.
const std::string kSaveQuestion = "confirm: Do you wish to save changes now?";

struct SettingsDialogTest : test::DialogFixture {
    std::unique_ptr<SettingsDialog> dialog;

    void SetUp() override {
        makeSkin("blue");
        makeSkin("opus", true);
        makeSkin("broken", false, false);
        std::sort(ui.skins.begin(), ui.skins.end());
        SettingsDialog::SkinFolder skins{skinsFolder(), [this] { return ui.skins; }};
        dialog =
            std::make_unique<SettingsDialog>(settings, settingsFile, ui, skins, vendorPages, links);
        forwarder.target = dialog.get();
    }

    // A failing ASSERT inside this void helper ends only the helper, not the calling test.
    void click(const char* objectName) {
        auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(objectName));
        ASSERT_NE(button, nullptr) << objectName;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Clearing after openSettings drops anything that opening recorded, so later expectations
    // start empty.
    void startUp(const std::string& body) {
        writeSettings(body);
        settingsFile.load();
        dialog->openSettings();
        ui.calls.clear();
    }
    // Page 7 is made current before the click so that the list is shown when the click lands on
    // the item's centre.
    void clickSkin(const QString& name) {
        QListWidget& list = dialog->skinsList();
        const QList<QListWidgetItem*> found = list.findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        dialog->pages().setCurrentIndex(7);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualItemRect(found.front()).center());
    }
};

// Interval 12 shows as 120 seconds. OK first rebuilds the bar and then asks to save, and the yes
// answer writes the values back.
TEST_F(SettingsDialogTest, AfterStartUpOkAsksToSave) {
    startUp("Interval=12\r\nThreshold=3\r\nDevice=a,10.0.0.1,No,None,p,No,\r\n");
    EXPECT_EQ(dialog->intervalLabel().text(), QStringLiteral("120 seconds"));
    EXPECT_EQ(dialog->thresholdLabel().text(), QStringLiteral("3 pings"));
    EXPECT_EQ(dialog->pages().currentIndex(), 0);
    ui.confirmAnswer = true;
    click("ok");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_THAT(ui.calls, ElementsAre("rebuild bar", kSaveQuestion));
    EXPECT_THAT(savedSettings(), HasSubstr("\r\nInterval=12\r\nThreshold=3\r\n"));
    EXPECT_THAT(log.lines(), Contains(HasSubstr("SETTINGS: Window Active.")));
}

// UTF-8 is the locale's encoding here; "Caf\xE9" is Latin-1, which it cannot show.
TEST_F(SettingsDialogTest, TextsShowInTheLocalesEncodingAndUneditedOnesKeepTheirBytes) {
    // The Latin-1 text is saved byte for byte because it was never edited, while the é typed into
    // the online field is saved as its UTF-8 bytes.
    startUp("MsgDeviceFailTxt=B\xC3\xBCro down\r\nMsgLowDiskTxt=Caf\xE9 full\r\n"
            "MsgDeviceOnlineTxt=back\r\nRunFile=/opt/\xC3\xA9t\xC3\xA9.sh\r\n");
    EXPECT_EQ(dialog->textField(SettingsModel::Text::OffLineMessage).text(),
              QStringLiteral("B\u00FCro down"));
    EXPECT_EQ(dialog->textField(SettingsModel::Text::RunFile).text(),
              QStringLiteral("/opt/\u00E9t\u00E9.sh"));
    QLineEdit& online = dialog->textField(SettingsModel::Text::OnLineMessage);
    // The cursor is moved to the end so the typed é is appended after "back".
    online.setCursorPosition(static_cast<int>(online.text().size()));
    QTest::sendKeyEvent(QTest::Click, &online, Qt::Key_Eacute, QStringLiteral("\u00E9"),
                        Qt::NoModifier);
    ui.confirmAnswer = true;
    click("ok");
    EXPECT_THAT(savedSettings(), HasSubstr("\r\nMsgDeviceFailTxt=B\xC3\xBCro down\r\n"));
    EXPECT_THAT(savedSettings(), HasSubstr("\r\nMsgLowDiskTxt=Caf\xE9 full\r\n"));
    EXPECT_THAT(savedSettings(), HasSubstr("\r\nMsgDeviceOnlineTxt=back\xC3\xA9\r\n"));
    EXPECT_THAT(savedSettings(), HasSubstr("\r\nRunFile=/opt/\xC3\xA9t\xC3\xA9.sh\r\n"));
}

TEST_F(SettingsDialogTest, TheKeyboardAloneWorksTheDialog) {
    struct Case {
        const char* what;
        QKeyCombination key;
        bool saved;
    };
    const Case cases[] = {
        {"Return in a field is OK", QKeyCombination(Qt::Key_Return), true},
        {"Escape is Cancel", QKeyCombination(Qt::Key_Escape), false},
        {"Alt+O is OK", QKeyCombination(Qt::AltModifier, Qt::Key_O), true},
        {"Alt+C is Cancel", QKeyCombination(Qt::AltModifier, Qt::Key_C), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reloading each round makes every round's save check independent of the round before.
        startUp("MsgDeviceFailTxt=down\r\n");
        QApplication::setActiveWindow(dialog.get());
        QLineEdit& field = dialog->textField(SettingsModel::Text::OffLineMessage);
        dialog->pages().setCurrentIndex(1);
        field.setFocus();
        // The typed "!" passes the key filter and gives OK something to save, so only the OK keys
        // leave it in the file.
        QTest::keyClicks(&field, QStringLiteral("!"));
        ui.confirmAnswer = true;
        // Through the window, as the window system delivers keys: mnemonics
        // are shortcuts, which only events from there reach.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        QTest::keyClick(dialog->windowHandle(), c.key.key(), c.key.keyboardModifiers());
        // A mnemonic presses its button visibly, which takes a moment.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 2000));
        EXPECT_EQ(savedSettings().find("MsgDeviceFailTxt=down!") != std::string::npos, c.saved);
    }
    // The buttons have mnemonics of their own.
    QStringList mnemonics;
    // The three underlined letters must differ once lowercased, or two buttons would share one Alt
    // shortcut.
    for (const char* name : {"cancel", "ok", "setDefaults"}) {
        const QString text = dialog->findChild<QPushButton*>(QString::fromLatin1(name))->text();
        ASSERT_TRUE(text.contains(u'&')) << name;
        mnemonics << text.mid(text.indexOf(u'&') + 1, 1).toLower();
    }
    mnemonics.removeDuplicates();
    EXPECT_EQ(mnemonics.size(), 3);
}

TEST_F(SettingsDialogTest, AnIntervalOnlyChangeAsksNothing) {
    startUp("Interval=6\r\n");
    // This first OK answers No, and the test then reopens the dialog and snapshots the saved file.
    ui.confirmAnswer = false;
    click("ok");
    dialog->openSettings();
    ui.calls.clear();
    const std::string before = savedSettings();

    dialog->intervalBar().setFocus();
    // Two Right presses move the interval from 6 to 8, applied immediately and labelled 80
    // seconds.
    QTest::keyClick(&dialog->intervalBar(), Qt::Key_Right);
    QTest::keyClick(&dialog->intervalBar(), Qt::Key_Right);
    EXPECT_EQ(settings.interval, 8) << "in effect at once";
    EXPECT_EQ(dialog->intervalLabel().text(), QStringLiteral("80 seconds"));
    click("ok");
    // A change to the interval alone only rebuilds the bar: there is no save question and the file
    // stays as it was.
    EXPECT_THAT(ui.calls, ElementsAre("rebuild bar"));
    EXPECT_EQ(savedSettings(), before);
}

TEST_F(SettingsDialogTest, ThresholdLabelFollowsTheTrackBar) {
    startUp("");
    // Home gives 1 ping and End gives 6, so the bar spans 1 to 6.
    const std::vector<std::pair<Qt::Key, QString>> moves = {
        {Qt::Key_Home, QStringLiteral("1 ping")},
        {Qt::Key_Right, QStringLiteral("2 pings")},
        {Qt::Key_End, QStringLiteral("6 pings")},
    };
    dialog->thresholdBar().setFocus();
    for (const auto& [key, label] : moves) {
        QTest::keyClick(&dialog->thresholdBar(), key);
        EXPECT_EQ(dialog->thresholdLabel().text(), label);
    }
    EXPECT_EQ(settings.threshold, 6);
}

TEST_F(SettingsDialogTest, SetDefaultsThenOkThenYesWritesTheMessageTexts) {
    startUp("MsgDeviceFailTxt=Down\r\nMsgLowDiskTxt=Full\r\nMsgDeviceOnlineTxt=Up\r\n"
            "RunDeviceFail=1\r\nAudAlert=4\r\nEMailAfterReboot=1\r\nInterval=9\r\n");
    dialog->pages().setCurrentIndex(1);
    QLineEdit& offline = dialog->textField(SettingsModel::Text::OffLineMessage);
    offline.setFocus();
    offline.end(false);
    QTest::keyClicks(&offline, QStringLiteral(": now,*|!"));
    EXPECT_EQ(offline.text(), QStringLiteral("Down now!")) << "the key filter drops : , * |";
    // The settings follow each keystroke, before OK is pressed.
    EXPECT_EQ(settings.msgDeviceFailTxt, "Down now!");

    // Defaults restore the message texts, set audio to NoAudio and set RunDeviceFail to 0, while
    // EMailAfterReboot and Interval keep their loaded values in the saved file.
    click("setDefaults");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(offline.text(), QStringLiteral("Device failure: %devices%."));
    EXPECT_TRUE(dialog->audioBox(AudioAlert::NoAudio).isChecked());
    EXPECT_FALSE(dialog->audioBox(AudioAlert::Constant).isChecked());
    ui.confirmAnswer = true;
    click("ok");
    const std::string saved = savedSettings();
    for (const char* line :
         {"\r\nMsgDeviceFail=1\r\nMsgDeviceFailTxt=Device failure: %devices%.\r\n",
          "\r\nMsgLowDisk=1\r\nMsgLowDiskTxt=Low Disk space: %devices%.\r\n",
          "\r\nMsgDeviceOnline=1\r\nMsgDeviceOnlineTxt=Device back on-line: %devices%.\r\n",
          "\r\nRunDeviceFail=0\r\n", "\r\nAudAlert=1\r\n", "\r\nEMailAfterReboot=1\r\n",
          "\r\nInterval=9\r\n"})
        EXPECT_THAT(saved, HasSubstr(line));
}

TEST_F(SettingsDialogTest, CheckBoxesMarkAndAudioChoiceIsExclusive) {
    startUp("");
    ui.confirmAnswer = false;
    click("ok");
    dialog->openSettings();
    ui.calls.clear();
    // Page 3 holds the audio choices used below.
    dialog->pages().setCurrentIndex(3);
    QRadioButton& constant = dialog->audioBox(AudioAlert::Constant);
    // On the box itself: a stretched check box does not take clicks past its caption.
    const QPoint box(8, constant.height() / 2);
    QTest::mouseClick(&constant, Qt::LeftButton, {}, box);
    QTest::mouseClick(&constant, Qt::LeftButton, {}, box);
    // A radio button stays checked when clicked again, so the choice cannot be emptied.
    EXPECT_TRUE(constant.isChecked()) << "a second click leaves it checked";
    EXPECT_FALSE(dialog->audioBox(AudioAlert::NoAudio).isChecked());
    EXPECT_EQ(settings.audAlert, AudioAlert::Constant);
    click("ok");
    // A check box change, unlike the interval alone, makes OK ask to save.
    EXPECT_THAT(ui.calls, ElementsAre("rebuild bar", kSaveQuestion));
}

TEST_F(SettingsDialogTest, CancelRestoresTheSkinAndTheDeviceListFromTheFile) {
    startUp("Skin=blue\r\nDevice=a,10.0.0.1,No,None,p,No,\r\nDevice=b,10.0.0.2,No,None,p,No,\r\n");
    EXPECT_EQ(dialog->skinsList().currentItem()->text(), QStringLiteral("blue"));
    // Choosing a skin previews it at once through the ui.
    clickSkin(QStringLiteral("opus"));
    EXPECT_THAT(ui.selectedNames(), ElementsAre("opus"));
    devices.clear(); // as the device editor leaves an unsaved list
    ui.calls.clear();

    // Cancel re-reads the file: the skin returns to blue, both devices come back, and the bar is
    // not rebuilt.
    click("cancel");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_THAT(ui.selectedNames(), ElementsAre("blue"));
    EXPECT_EQ(dialog->skinsList().currentItem()->text(), QStringLiteral("blue"));
    EXPECT_EQ(devices.size(), 2u);
    EXPECT_THAT(ui.calls, Not(Contains("rebuild bar")));
    EXPECT_TRUE(dialog->model().changed()) << "the read marks the dialog again";
}

TEST_F(SettingsDialogTest, PreviewStacksTheFourBitmapsOrShowsNothing) {
    startUp("Skin=blue\r\n");
    struct Case {
        QString skin;
        bool shown;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("opus"), true}, // file names in capitals
        {QStringLiteral("broken"), false},
        {QStringLiteral("blue"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin.toStdString());
        clickSkin(c.skin);
        const auto& pictures = dialog->previewPictures();
        // Expected layout: tops 0, 10, 25, 45 with heights 10, 15, 20, 25 at x 0 and width 20,
        // each picture starting where the one above ends.
        int top = 0;
        int height = 10;
        for (const QLabel* picture : pictures) {
            if (!c.shown) {
                // The skin made as broken shows no picture at all.
                EXPECT_TRUE(picture->pixmap().isNull());
                continue;
            }
            EXPECT_EQ(picture->geometry(), QRect(0, top, 20, height));
            top += height;
            height += 5;
        }
    }
    EXPECT_TRUE(dialog->model().changed());
}

TEST_F(SettingsDialogTest, APasswordTheFileCannotStoreIsRefused) {
    startUp("SMSpassword=" + scramble("Good1") + "\r\n");
    dialog->pages().setCurrentIndex(6);
    QLineEdit& password = dialog->passwordField();
    // The stored value is scrambled in the file but shown in plain text in the field.
    EXPECT_EQ(password.text(), QStringLiteral("Good1"));
    password.selectAll();
    QTest::keyClicks(&password, QStringLiteral("zebra pass"));
    // OK with a refused password keeps the dialog open on the same page, warns without asking to
    // save, and keeps Good1.
    click("ok");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->pages().currentIndex(), 6);
    EXPECT_THAT(ui.calls,
                ElementsAre(std::string("warning: ") + SettingsModel::kPasswordRefusedText));
    EXPECT_EQ(settings.smsPassword, "Good1");

    password.selectAll();
    QTest::keyClicks(&password, QStringLiteral("Better2"));
    ui.calls.clear();
    ui.confirmAnswer = true;
    // An acceptable password is then saved in scrambled form once the save question is answered
    // yes.
    click("ok");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_THAT(savedSettings(), HasSubstr("\r\nSMSpassword=" + scramble("Better2") + "\r\n"));
}

TEST_F(SettingsDialogTest, PageButtonsOpenTheVendorPagesAndTestButtonsSayWhenUnwired) {
    startUp("");
    browser.available = false;
    // With the browser unavailable, both page buttons try their address and then warn.
    click("signup");
    click("downloadMore");
    click("testEMail");
    int sent = 0;
    // Only the SMS sender is wired, so only the e-mail test warns.
    dialog->model().setSendTestSms([&sent] { ++sent; });
    click("testSms");
    EXPECT_EQ(sent, 1);
    EXPECT_THAT(browser.opened,
                ElementsAre(HasSubstr("?00,signup,"), HasSubstr("?00,infoTLskins,")));
    EXPECT_THAT(ui.calls,
                ElementsAre("warning: Unable to start web browser!",
                            "warning: Unable to start web browser!",
                            std::string("warning: ") + SettingsModel::kEMailTestUnavailableText));
}

} // namespace
} // namespace tally

namespace tally {
namespace {

TEST_F(SettingsDialogTest, TheGeneralPageMovesTheHistoryFileOnOkOnly) {
    std::string current = "/state/history.sqlite";
    std::vector<std::string> chosen;
    // The source is set before startUp so that openSettings reads the current path from it.
    dialog->setHistoryFile(
        {.current = [&current] { return current; },
         .choose = [&chosen](const std::string& path) { chosen.push_back(path); }});
    startUp("Interval=12\r\nThreshold=3\r\n");
    QLineEdit& field = dialog->historyFileField();
    EXPECT_TRUE(field.isVisibleTo(dialog.get()));
    EXPECT_EQ(field.text(), QStringLiteral("/state/history.sqlite"));

    field.setText(QStringLiteral("/elsewhere/h.sqlite"));
    // Cancel discards the edited path without choosing anything.
    click("cancel");
    EXPECT_TRUE(chosen.empty());

    dialog->openSettings();
    EXPECT_EQ(field.text(), QStringLiteral("/state/history.sqlite")); // shown afresh
    // The surrounding spaces are trimmed before the path is chosen.
    field.setText(QStringLiteral("  /elsewhere/h.sqlite "));
    ui.confirmAnswer = false;
    click("ok");
    EXPECT_THAT(chosen, ElementsAre("/elsewhere/h.sqlite"));

    // The same file again moves nothing.
    current = "/elsewhere/h.sqlite";
    // Reopening shows the new current path, and OK with it unchanged passes nothing on.
    dialog->openSettings();
    click("ok");
    EXPECT_EQ(chosen.size(), 1U);
}

} // namespace
} // namespace tally
