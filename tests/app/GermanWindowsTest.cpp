/*
 * Checks, under a German locale with the program's translations installed, that what the user
 * reads is German and fits. That covers the menu and its submenu, the settings, device and reboot
 * dialogs with their mnemonics, the device editor's grid, message-box texts, screen-reader names,
 * texts composed around figures, the device tip, the release message and the version history. Each
 * test installs the translations before it starts the bar or opens a window. menuCaptions flattens
 * a menu tree into plain captions. For each window or page, cutTexts, asked after events are
 * processed, must list nothing.
 */
#include "ProgramFolderFixture.h"
#include "app/ProgramParts.h"
#include "core/ReleaseCheck.h"
#include "core/SettingsFile.h"
#include "fakes/CutTexts.h"
#include "reboot/OnDemandReboot.h"
#include "ui/DeviceDialog.h"
#include "ui/DeviceEditorWindow.h"
#include "ui/DeviceTipWindow.h"
#include "ui/LogicTexts.h"
#include "ui/NewReleaseWindow.h"
#include "ui/QtText.h"
#include "ui/RebootDialog.h"
#include "ui/SettingsDialog.h"
#include "ui/ToolbarWindow.h"
#include "ui/Translations.h"
#include "ui/VersionHistoryWindow.h"
#include "ui/models/DeviceEditor.h"
#include "ui/models/SettingsModel.h"
#include "ui/models/SkinCatalog.h"
#include "ui/models/VendorPages.h"
#include "ui/models/VersionHistory.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

namespace tally::test {
namespace {

// Run with LANG=de_DE.UTF-8 (CTest sets it): the windows follow the locale.
class GermanWindowsTest : public ProgramFolderFixture {};

// Walks the menu depth first: separators are skipped, every '&' mark is stripped, and a submenu's
// captions come right after the entry that opens it.
QStringList menuCaptions(const QMenu& menu) {
    QStringList captions;
    for (const QAction* entry : menu.actions()) {
        if (entry->isSeparator())
            continue;
        captions << QString(entry->text()).remove(u'&');
        if (entry->menu() != nullptr)
            captions << menuCaptions(*entry->menu());
    }
    return captions;
}

TEST_F(GermanWindowsTest, TheMenuAndTheSettingsDialogReadGermanAndNoLabelIsCut) {
    // Stops at once with a hint when the locale is not German, rather than failing every caption
    // check one by one.
    ASSERT_EQ(QLocale().language(), QLocale::German) << "run with LANG=de_DE.UTF-8";
    ASSERT_TRUE(Translations::install({QStringLiteral(TALLY_TRANSLATIONS_DIR)}));
    MainWindow& bar = started();

    const QStringList captions = menuCaptions(bar.menu());
    // Nineteen is the sixteen top-level entries plus the three of the SideBar submenu, the same
    // entries the English menu lists.
    EXPECT_EQ(captions.size(), 19);
    for (const char* german : {"Jetzt prüfen", "Geräte bearbeiten...", "Leiste sperren",
                               "Einstellungen...", "Protokoll anzeigen...", "Beenden"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(german))) << german;
    // The English captions must be gone as well, which a translation applied to only some entries
    // would leave behind.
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
    // ASSERT rather than EXPECT, because the loop below indexes germanTabs by the tab index.
    ASSERT_EQ(pages.count(), germanTabs.size());
    for (int index = 0; index < pages.count(); ++index) {
        SCOPED_TRACE(germanTabs[index].toStdString());
        EXPECT_EQ(pages.tabText(index), germanTabs[index]);
        // The tab's rectangle must be at least the caption's pixel advance in the tab bar's font,
        // so no tab caption is elided.
        EXPECT_GE(pages.tabBar()->tabRect(index).width(),
                  pages.tabBar()->fontMetrics().horizontalAdvance(pages.tabText(index)));
        // Each page is made current and events are processed so its layout is settled before
        // cutTexts inspects it.
        pages.setCurrentIndex(index);
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(*pages.widget(index)).join(u'|').toStdString(), "");
    }
    // The whole dialog as well, for the buttons and labels that sit outside the pages.
    EXPECT_EQ(cutTexts(dialog).join(u'|').toStdString(), "");
    dialog.hide();
}

// Translated mnemonics stay distinct within their dialog.
TEST_F(GermanWindowsTest, GermanMnemonicsStayDistinctInEachDialog) {
    ASSERT_TRUE(Translations::install({QStringLiteral(TALLY_TRANSLATIONS_DIR)}));
    MainWindow& bar = started();
    ProgramParts& parts = bar.parts();
    // The device dialog is reached through the editor but is checked as a window of its own.
    const QWidget* dialogs[] = {&parts.settingsDialog(), &parts.deviceEditor(),
                                &parts.deviceEditor().deviceDialog(), &parts.rebootDialog()};
    for (const QWidget* dialog : dialogs) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        QStringList keys;
        // findChildren searches all descendants, which can include the buttons of a nested
        // top-level window.
        for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
            const QKeySequence key = QKeySequence::mnemonic(button->text());
            // A button counts only if it has a mnemonic and its top-level window is this dialog,
            // so the device dialog's buttons are not counted a second time under the editor.
            if (!key.isEmpty() && button->window() == dialog)
                keys << key.toString();
        }
        // At least two keys, so the duplicate check below has something to compare.
        EXPECT_GE(keys.size(), 2);
        const auto count = keys.size();
        // removeDuplicates shrinks the list when any key repeats, and the count then no longer
        // matches.
        keys.removeDuplicates();
        EXPECT_EQ(keys.size(), count) << keys.join(u' ').toStdString();
    }
    // The menu and its submenu: every entry has one, none twice.
    const QMenu* menus[] = {&bar.menu(), bar.action(QStringLiteral("Leiste"))->menu()};
    // The submenu here was looked up by its German caption, Leiste, since the bar's actions carry
    // the translated texts.
    for (const QMenu* menu : menus) {
        QStringList keys;
        for (const QAction* entry : menu->actions())
            if (!entry->isSeparator()) {
                const QKeySequence key = QKeySequence::mnemonic(entry->text());
                // Unlike the dialogs' buttons, every non-separator menu entry must carry a
                // mnemonic.
                EXPECT_FALSE(key.isEmpty()) << entry->text().toStdString();
                keys << key.toString();
            }
        const auto count = keys.size();
        keys.removeDuplicates();
        EXPECT_EQ(keys.size(), count) << keys.join(u' ').toStdString();
    }
}

TEST_F(GermanWindowsTest, TheDeviceDialogInGermanCutsNoLabel) {
    ASSERT_TRUE(Translations::install({QStringLiteral(TALLY_TRANSLATIONS_DIR)}));
    MainWindow& bar = started();
    DeviceDialog& dialog = bar.parts().deviceEditor().deviceDialog();
    // The title is handed in already German; the tab captions must come from the translations on
    // their own.
    dialog.openWithTitle(QStringLiteral("Gerät bearbeiten"));
    QTabWidget& pages = dialog.pages();
    EXPECT_EQ(pages.tabText(0), QString::fromUtf8("Gerätedaten"));
    for (int index = 0; index < pages.count(); ++index) {
        SCOPED_TRACE(pages.tabText(index).toStdString());
        pages.setCurrentIndex(index);
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(*pages.widget(index)).join(u'|').toStdString(), "");
    }
    // The whole dialog too, for what lies outside its pages.
    EXPECT_EQ(cutTexts(dialog).join(u'|').toStdString(), "");
    dialog.hide();
}

// The device editor's grid: every column as wide as its German title, the
// yes-or-no cells in German, the count out of the 999 entries the bar shows.
TEST_F(GermanWindowsTest, TheDeviceEditorGridShowsWholeGermanTitlesAndCells) {
    ASSERT_TRUE(Translations::install({QStringLiteral(TALLY_TRANSLATIONS_DIR)}));
    MainWindow& bar = started();
    DeviceEditorWindow& editor = bar.parts().deviceEditor();
    editor.openEditor();
    // Events are processed so the grid has its final column widths before they are measured.
    QCoreApplication::processEvents();
    QTableWidget& table = editor.table();
    const QHeaderView& header = *table.horizontalHeader();
    const QFontMetrics metrics(header.font());
    // Column 5's German title is asserted first as proof the header is translated at all.
    ASSERT_EQ(table.horizontalHeaderItem(5)->text(), QStringLiteral("Neustart erlaubt"));
    for (int column = 0; column < table.columnCount(); ++column) {
        const QString title = table.horizontalHeaderItem(column)->text();
        SCOPED_TRACE(title.toStdString());
        // Each header section must hold its title's pixel width in the header's font plus a margin
        // of 2 pixels.
        EXPECT_GE(header.sectionSize(column), metrics.horizontalAdvance(title) + 2);
    }
    // Without rows the yes-or-no loop below would check nothing.
    ASSERT_GT(table.rowCount(), 0);
    int yesNoCells = 0;
    for (int row = 0; row < table.rowCount(); ++row) {
        // Columns 2 and 5 are the ones holding yes-or-no values.
        for (const int column : {2, 5}) {
            const QString cell = table.item(row, column)->text().trimmed();
            if (cell.isEmpty())
                continue; // a gap
            EXPECT_TRUE(cell == QStringLiteral("Ja") || cell == QStringLiteral("Nein"))
                << row << "," << column << ": " << cell.toStdString();
            ++yesNoCells;
        }
    }
    // At least one real yes-or-no cell was checked, so the loop did not pass on gaps alone.
    EXPECT_GT(yesNoCells, 0);
    // The count reads rows over 999, so a grid of 4 rows gives 4/999.
    EXPECT_EQ(editor.countLabel().text(),
              QString::number(table.rowCount()) + QStringLiteral("/999"));
    editor.hide();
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
          DeviceEditor::kNameMissingText, DeviceEditor::kMaintenancePastText,
          OnDemandReboot::kConfirmText}) {
        SCOPED_TRACE(english);
        // LogicTexts::shown gives what a box shows for a text the logic produces in English.
        const QString shown = LogicTexts::shown(english);
        // A result equal to the English, or an empty one, means the text has no translation.
        EXPECT_NE(shown, QString::fromLatin1(english));
        EXPECT_FALSE(shown.isEmpty());
    }
    // A text built from what the user typed (here with a Latin-1 byte) is
    // shown as it is.
    const std::string typed = "Device failure: Caf\xE9 printer";
    // With no translation to apply, the typed text must come back exactly as toQString converts
    // it, Latin-1 byte included.
    EXPECT_EQ(LogicTexts::shown(typed), toQString(typed));

    MainWindow& bar = started();
    bar.setTileState(0, TileState::OK);
    // The bar's accessible children are taken as its tiles; child 0 speaks for the first device.
    QAccessibleInterface* tiles = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(tiles, nullptr);
    ASSERT_GT(tiles->childCount(), 0);
    // The name joins the device's name, its address and its German state word.
    EXPECT_EQ(tiles->child(0)->text(QAccessible::Name),
              QStringLiteral("Here, 127.0.0.1: antwortet"));
    // A maintenance mark adds its own phrase after the state.
    bar.setTileMark(0, TileMark::Maintenance);
    EXPECT_EQ(tiles->child(0)->text(QAccessible::Name),
              QStringLiteral("Here, 127.0.0.1: antwortet, in Wartung"));
}

// Texts the logic composes around figures, names and addresses read German
// with their parts unchanged; a part that looks like a placeholder stays too.
TEST_F(GermanWindowsTest, ComposedTextsReadGermanWithTheirPartsAsTheyAre) {
    ASSERT_TRUE(Translations::install({QStringLiteral(TALLY_TRANSLATIONS_DIR)}));
    // Four echoes sent and one lost over three checks: 1 of 4 is shown as 25 % loss, with the
    // three times as given.
    LatencyHistory::Summary answered;
    answered.checks = 3;
    answered.echoesSent = 4;
    answered.echoesLost = 1;
    answered.minMs = 0.3;
    answered.avgMs = 0.4;
    answered.maxMs = 1.2;
    // Two echoes sent and both lost: 100 % loss, and with no answer the three times show as
    // dashes.
    LatencyHistory::Summary silent;
    silent.checks = 1;
    silent.echoesSent = 2;
    silent.echoesLost = 2;
    // Free space is shown in whole units: 5.5 × 1073741824 bytes reads 5 GB, 3 × 1048576 reads 3
    // MB, 2048 reads 2 KB, 12 reads 12 Byte; a tip whose free figure is 0 reads UNBEKANNT. The %2B
    // in an address and the reason after a colon pass through untouched.
    const struct {
        std::string english;
        const char* german;
    } cases[] = {
        {TipContents({"Router", "10.0.0.1", 100, 0}).freeSpaceText(), "UNBEKANNT"},
        {TipContents::freeSpaceText(5.5L * 1073741824.0L), "5 GB frei"},
        {TipContents::freeSpaceText(3.0L * 1048576.0L), "3 MB frei"},
        {TipContents::freeSpaceText(2048.0L), "2 KB frei"},
        {TipContents::freeSpaceText(12.0L), "12 Byte frei"},
        {answered.line(), "Antwortzeit min/mittel/max 0.3/0.4/1.2 ms, Verlust 25 %"},
        {silent.line(), "Antwortzeit min/mittel/max -/-/- ms, Verlust 100 %"},
        {ToolbarWindow::kCheckingHint, ":PRÜFUNG:"},
        {ReleaseCheck::announcement("Tally Lamp v2.30", "http://example.test/get"),
         "Tally Lamp v2.30 ist jetzt erschienen!\n\r\n\rhttp://example.test/get"},
        {ReleaseCheck::noSuitableBrowserText("www.100%2Bsure.test"),
         "Es wurde kein geeigneter Webbrowser gefunden!\n\r\n\rBitte besuchen Sie "
         "www.100%2Bsure.test mit Ihrem Standard-Webbrowser."},
        {"The settings file holds more than this program could read: a line too long.\r\n"
         "Saving replaces the whole file with the settings in use now.\r\n\r\n" +
             std::string(SettingsModel::kSaveQuestion),
         "Die Einstellungsdatei enthält mehr, als dieses Programm lesen konnte: a line too "
         "long.\r\nSpeichern ersetzt die ganze Datei durch die jetzt verwendeten "
         "Einstellungen.\r\n\r\nMöchten Sie die Änderungen jetzt speichern?"},
        {"The skin archive Blue.zip was not installed:\r\nNo bitmaps.",
         "Das Designarchiv Blue.zip wurde nicht installiert:\r\nNo bitmaps."},
        {"Blue skin has been installed!", "Das Design Blue wurde installiert!"},
        // A quiet device's tip lines, and a refused Via choice with its reason.
        {"unreachable through Switch 2", "unerreichbar über Switch 2"},
        {"maintenance until 2026-12-15 08:00", "Wartung bis 2026-12-15 08:00"},
        {"acknowledged at 2026-12-14 09:05", "bestätigt am 2026-12-14 09:05"},
        {"This Via choice is refused: a loop: A -> B -> A.\r\nA device is reached through one "
         "other device at most, and never through itself.",
         "Diese Wahl für „Über“ wird abgelehnt: eine Schleife: A -> B -> A.\r\nEin Gerät wird "
         "über höchstens ein anderes Gerät erreicht und nie über sich selbst."},
        {"This Via choice is refused: Cam is already reached through Hub.\r\nA device is "
         "reached through one other device at most, and never through itself.",
         "Diese Wahl für „Über“ wird abgelehnt: Cam wird schon über Hub erreicht.\r\nEin Gerät "
         "wird über höchstens ein anderes Gerät erreicht und nie über sich selbst."},
        // Only whole texts are composed ones: a device named like a figure
        // stays as it is.
        {"Printer 5 gb free here", "Printer 5 gb free here"},
    };
    // Compared as UTF-8 bytes, so umlauts and quotation marks must match exactly.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(LogicTexts::shown(c.english).toStdString(), c.german);
    }
}

// The tip, the device list's count, the release message and the version
// history as the user sees them: German, and nothing cut.
TEST_F(GermanWindowsTest, TipCountReleaseAndHistoryReadGermanAndFit) {
    ASSERT_TRUE(Translations::install({QStringLiteral(TALLY_TRANSLATIONS_DIR)}));
    MainWindow& bar = started();

    // A short name beside the wider German "UNBEKANNT": the panel grows.
    DeviceTipWindow tip;
    // One check of 2 echoes answered in 20000 and 10000, which the line shows as 10.0/15.0/20.0
    // ms, so the figures are microseconds; both answered, so nothing is lost.
    tip.showTip({"PC", "1.2.3.4", 0, 0}, QRect(0, 40, 36, 26), QPoint(300, 200), QPoint(10, 8),
                {{2, {20000, 10000}}});
    // PC is short, so the wider UNBEKANNT is what decides the panel's width.
    EXPECT_EQ(tip.shownFreeSpace().toStdString(), "UNBEKANNT");
    EXPECT_EQ(tip.shownLine().toStdString(),
              "Antwortzeit min/mittel/max 10.0/15.0/20.0 ms, Verlust 0 %");
    // Text widths are measured in a 6-point Arial, the font these checks take the tip to draw
    // with.
    QFont small(QStringLiteral("Arial"), 6);
    // The free text's box is the panel less its insets (8 left, 12 right).
    EXPECT_GE(tip.width() - 20, QFontMetrics(small).horizontalAdvance(tip.shownFreeSpace()));
    EXPECT_GE(tip.width(), QFontMetrics(small).horizontalAdvance(tip.shownLine()));
    // A quiet device's line and menu.
    tip.showTip({"Kamera", "1.2.3.5", 0, 0}, QRect(0, 40, 36, 26), QPoint(300, 200), QPoint(10, 8),
                {}, "", {}, QuietTip({.unreachableThrough = "Switch", .failing = true}));
    EXPECT_EQ(tip.quietLines(), QStringList(QString::fromUtf8("unerreichbar über Switch")));
    // Every placed text must fit its own rectangle, measured in its own font.
    for (const DeviceTipWindow::PlacedText& text : tip.texts())
        EXPECT_LE(QFontMetrics(text.font).horizontalAdvance(text.text), text.rect.width())
            << text.text.toStdString();
    QStringList entries;
    for (const QAction* entry : tip.menu().actions())
        entries << entry->text();
    // The tip's menu, in order, with every entry in German.
    EXPECT_EQ(entries.join(u'|').toStdString(),
              "Bestätigen|Wartung für 1 h|Wartung für 4 h|Wartung bis morgen 08:00");
    tip.hide();

    DeviceEditorWindow& editor = bar.parts().deviceEditor();
    editor.openEditor();
    // qWait(0) lets the editor's pending events run before its buttons are used.
    QTest::qWait(0);
    // The tool buttons go by their (translated) hints.
    auto* addGap = editor.findChild<QToolButton*>(QString::fromUtf8("Lücke hinzufügen"));
    ASSERT_NE(addGap, nullptr);
    // Adding a gap switches the count label to its total-entries form.
    addGap->click();
    EXPECT_TRUE(editor.countLabel().text().startsWith(QStringLiteral("Einträge gesamt: ")))
        << editor.countLabel().text().toStdString();
    QCoreApplication::processEvents();
    // With the new row in place, the editor still cuts no text.
    EXPECT_EQ(cutTexts(editor).join(u'|').toStdString(), "");
    editor.hide();

    NewReleaseWindow& release = bar.parts().newReleaseWindow();
    release.showRelease(ReleaseCheck::announcement("Tally Lamp v2.30", "http://example.test/get"));
    // The composed text's \n\r pairs reach the label as plain line breaks, leaving one blank line
    // between the title and the address.
    EXPECT_EQ(release.message()->text().toStdString(),
              "Tally Lamp v2.30 ist jetzt erschienen!\n\nhttp://example.test/get");
    release.hide();

    VersionHistoryWindow& history = bar.parts().versionHistory();
    history.show();
    QCoreApplication::processEvents();
    // The shown text is split into non-empty lines so they pair one to one with the English lines.
    const QStringList shown = history.historyText().toPlainText().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(static_cast<std::size_t>(shown.size()), VersionHistory::lines().size());
    for (std::size_t index = 0; index < VersionHistory::lines().size(); ++index) {
        const std::string& english = VersionHistory::lines()[index];
        SCOPED_TRACE(english);
        const QString& german = shown[static_cast<qsizetype>(index)];
        // Each line must differ from its English after trimming, so every line is translated.
        EXPECT_NE(german.trimmed().toStdString(),
                  QString::fromStdString(english).trimmed().toStdString());
        // The version or dash at the start stays.
        EXPECT_EQ(german.left(10), QString::fromStdString(english.substr(0, 10)));
    }
    // A maximum of 0 means the text cannot be scrolled sideways.
    EXPECT_EQ(history.historyText().horizontalScrollBar()->maximum(), 0)
        << "a line runs past the window's edge";
    history.hide();
}

} // namespace
} // namespace tally::test
