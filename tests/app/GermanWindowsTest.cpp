#include "ProgramFolderFixture.h"
#include "app/ProgramParts.h"
#include "ui/SettingsDialog.h"
#include "ui/Translations.h"

#include <QAbstractButton>
#include <QGroupBox>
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

} // namespace
} // namespace tally::test
