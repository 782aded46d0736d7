#pragma once

#include <QString>
#include <QStringList>

namespace tally {

// Loads the windows' translations for the user's language: the program's own
// ("tallylamp_de.qm", ...) from the first of the folders that has one, and
// Qt's for its standard buttons. English, the source language, needs none.
class Translations {
public:
    // The folders the program looks in: beside the executable (the build's
    // program folder), then the installed data folder next to bin/.
    static QStringList defaultFolders();
    // Installs the translators on the application; returns whether the
    // program's own translation was found.
    static bool install(const QStringList& folders = defaultFolders());
};

} // namespace tally
