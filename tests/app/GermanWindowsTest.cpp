#include "ProgramFolderFixture.h"
#include "app/ProgramParts.h"
#include "core/ReleaseCheck.h"
#include "core/SettingsFile.h"
#include "reboot/OnDemandReboot.h"
#include "ui/DeviceDialog.h"
#include "ui/DeviceEditorWindow.h"
#include "ui/LogicTexts.h"
#include "ui/QtText.h"
#include "ui/RebootDialog.h"
#include "ui/SettingsDialog.h"
#include "ui/Translations.h"
#include "ui/models/DeviceEditor.h"
#include "ui/models/SettingsModel.h"
#include "ui/models/SkinCatalog.h"
#include "ui/models/VendorPages.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

namespace tally::test {
namespace {

// Run with LANG=de_DE.UTF-8 (CTest sets it): the windows follow the locale.
class GermanWindowsTest : public ProgramFolderFixture {};

QStringList menuCaptions(const QMenu& menu) {
    QStringList captions;
    for (const QAction* entry : menu.actions()) {
        if (entry->isSeparator())
            continue;
        captions << entry->text();
        if (entry->menu() != nullptr)
            captions << menuCaptions(*entry->menu());
    }
    return captions;
}

// Every text-bearing widget of the page that is shown smaller than its text
// needs: labels, buttons, check boxes and group box titles.
QStringList cutTexts(const QWidget& page) {
    QStringList cut;
    const auto check = [&](const QWidget* widget, const QString& text, QSize needed) {
        if (widget->isVisible() && !text.isEmpty() &&
            (widget->width() < needed.width() || widget->height() < needed.height()))
            cut << QStringLiteral("%1 (%2 of %3 wide)")
                       .arg(text)
                       .arg(widget->width())
                       .arg(needed.width());
    };
    for (const QLabel* label : page.findChildren<QLabel*>())
        if (label->pixmap().isNull())
            check(label, label->text(), label->sizeHint());
    // A push button's size hint has a style minimum even for "...": its text
    // and margins are what must fit.
    for (const QAbstractButton* button : page.findChildren<QAbstractButton*>()) {
        QSize needed = button->sizeHint();
        if (qobject_cast<const QPushButton*>(button) != nullptr) {
            const QString plain = QString(button->text()).remove(u'&');
            needed.setWidth(button->fontMetrics().horizontalAdvance(plain) +
                            button->style()->pixelMetric(QStyle::PM_ButtonMargin) +
                            2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
        }
        check(button, button->text(), needed);
    }
    for (const QGroupBox* group : page.findChildren<QGroupBox*>())
        check(group, group->title(), group->minimumSizeHint());
    return cut;
}

TEST_F(GermanWindowsTest, TheMenuAndTheSettingsDialogReadGermanAndNoLabelIsCut) {
    ASSERT_EQ(QLocale().language(), QLocale::German) << "run with LANG=de_DE.UTF-8";
    ASSERT_TRUE(Translations::install({QStringLiteral(TALLY_TRANSLATIONS_DIR)}));
    MainWindow& bar = started();

    const QStringList captions = menuCaptions(bar.menu());
    EXPECT_EQ(captions.size(), 18);
    for (const char* german : {"Jetzt prüfen", "Geräte bearbeiten...", "Leiste sperren",
                               "Einstellungen...", "Protokoll anzeigen...", "Beenden"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(german))) << german;
    for (const char* english :
         {"Check Now", "Edit Devices...", "Lock SideBar", "Settings...", "View Log...", "Exit"})
        EXPECT_FALSE(captions.contains(QString::fromLatin1(english))) << english;

    SettingsDialog& dialog = bar.parts().settingsDialog();
    dialog.openSettings();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Einstellungen"));
    QTabWidget& pages = dialog.pages();
    const QStringList germanTabs = {QStringLiteral("Allgemein"),
                                    QStringLiteral("Meldungen"),
                                    QString::fromUtf8("Datei ausführen"),
                                    QStringLiteral("Tonalarm"),
                                    QStringLiteral("Bericht drucken"),
                                    QStringLiteral("E-Mail"),
                                    QStringLiteral("SMS"),
                                    QStringLiteral("Designs")};
    ASSERT_EQ(pages.count(), germanTabs.size());
    for (int index = 0; index < pages.count(); ++index) {
        SCOPED_TRACE(germanTabs[index].toStdString());
        EXPECT_EQ(pages.tabText(index), germanTabs[index]);
        EXPECT_GE(pages.tabBar()->tabRect(index).width(),
                  pages.tabBar()->fontMetrics().horizontalAdvance(pages.tabText(index)));
        pages.setCurrentIndex(index);
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(*pages.widget(index)).join(u'|').toStdString(), "");
    }
    EXPECT_EQ(cutTexts(dialog).join(u'|').toStdString(), "");
    dialog.hide();
}

// Translated mnemonics stay distinct within their dialog.
TEST_F(GermanWindowsTest, GermanMnemonicsStayDistinctInEachDialog) {
    ASSERT_TRUE(Translations::install({QStringLiteral(TALLY_TRANSLATIONS_DIR)}));
    MainWindow& bar = started();
    ProgramParts& parts = bar.parts();
    const QWidget* dialogs[] = {&parts.settingsDialog(), &parts.deviceEditor(),
                                &parts.deviceEditor().deviceDialog(), &parts.rebootDialog()};
    for (const QWidget* dialog : dialogs) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        QStringList keys;
        for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
            const QKeySequence key = QKeySequence::mnemonic(button->text());
            if (!key.isEmpty() && button->window() == dialog)
                keys << key.toString();
        }
        EXPECT_GE(keys.size(), 2);
        const auto count = keys.size();
        keys.removeDuplicates();
        EXPECT_EQ(keys.size(), count) << keys.join(u' ').toStdString();
    }
}

TEST_F(GermanWindowsTest, TheDeviceDialogInGermanCutsNoLabel) {
    ASSERT_TRUE(Translations::install({QStringLiteral(TALLY_TRANSLATIONS_DIR)}));
    MainWindow& bar = started();
    DeviceDialog& dialog = bar.parts().deviceEditor().deviceDialog();
    dialog.openWithTitle(QStringLiteral("Gerät bearbeiten"));
    QTabWidget& pages = dialog.pages();
    EXPECT_EQ(pages.tabText(0), QString::fromUtf8("Gerätedaten"));
    for (int index = 0; index < pages.count(); ++index) {
        SCOPED_TRACE(pages.tabText(index).toStdString());
        pages.setCurrentIndex(index);
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(*pages.widget(index)).join(u'|').toStdString(), "");
    }
    EXPECT_EQ(cutTexts(dialog).join(u'|').toStdString(), "");
    dialog.hide();
}

TEST_F(GermanWindowsTest, BoxesAndScreenReadersSpeakGermanWhileTypedTextsStayAsTheyAre) {
    ASSERT_TRUE(Translations::install({QStringLiteral(TALLY_TRANSLATIONS_DIR)}));
    // Every fixed text the logic shows in a box has its translation.
    for (const char* english :
         {ReleaseCheck::kNoBrowserText, SettingsFile::kVersionErrorText,
          SettingsFile::kCannotReadText, SettingsModel::kSaveQuestion,
          SettingsModel::kPasswordRefusedText, SettingsModel::kEMailTestUnavailableText,
          SettingsModel::kSmsTestUnavailableText, VendorPages::kNoBrowserText,
          SkinCatalog::kNoSkinsText, DeviceEditor::kSaveQuestion, DeviceEditor::kFullText,
          DeviceEditor::kNameMissingText, OnDemandReboot::kConfirmText}) {
        SCOPED_TRACE(english);
        const QString shown = LogicTexts::shown(english);
        EXPECT_NE(shown, QString::fromLatin1(english));
        EXPECT_FALSE(shown.isEmpty());
    }
    // A text built from what the user typed (here with a Latin-1 byte) is
    // shown as it is.
    const std::string typed = "Device failure: Caf\xE9 printer";
    EXPECT_EQ(LogicTexts::shown(typed), toQString(typed));

    MainWindow& bar = started();
    bar.setTileState(0, TileState::OK);
    QAccessibleInterface* tiles = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(tiles, nullptr);
    ASSERT_GT(tiles->childCount(), 0);
    EXPECT_EQ(tiles->child(0)->text(QAccessible::Name),
              QStringLiteral("Here, 127.0.0.1: antwortet"));
}

} // namespace
} // namespace tally::test
