/*
 * Installs Qt's own translation for the current locale, then the program's, trying the folders in
 * order and stopping at the first that loads.
 */
#include "ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tally {

QStringList Translations::defaultFolders() {
    const QString program = QCoreApplication::applicationDirPath();
    return {program + QStringLiteral("/translations"),
            program + QStringLiteral("/../share/tallylamp/translations")};
}

bool Translations::install(const QStringList& folders) {
    const QLocale locale;
    // The translators live as long as the application, which keeps them.
    auto* qt = new QTranslator(QCoreApplication::instance());
    // Qt's translation failing to load is not reported; only the program's own file decides the
    // return value.
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    auto* own = new QTranslator(QCoreApplication::instance());
    // A load from a later folder is tried only when every earlier one failed.
    for (const QString& folder : folders)
        if (own->load(locale, QStringLiteral("tallylamp"), QStringLiteral("_"), folder))
            return QCoreApplication::installTranslator(own);
    return false;
}

} // namespace tally
