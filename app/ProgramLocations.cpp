/*
 * Gathers facts about the executable's folder and the user's environment, and hands them to
 * FileLocations::decide, which picks the locations. It then creates the folders those locations
 * list.
 */
#include "app/ProgramLocations.h"

#include "core/SettingsFile.h"
#include "platform/Environment.h"
#include "ui/QtText.h"

#include <QDir>
#include <QFileInfo>

namespace tally {

// executableFolder must end with "/", because names are appended to it directly. For
// "/opt/x/bin/", the installed layout is tested at "/opt/x/bin/../" followed by the data folder
// name.
FileLocationFacts ProgramLocations::facts(const std::string& executableFolder,
                                          const Environment& environment) {
    const QString folder = toQString(executableFolder);
    FileLocationFacts facts;
    facts.executableFolder = executableFolder;
    facts.executableFolderWritable = QFileInfo(folder).isWritable();
    facts.settingsFileBesideExecutable =
        QFileInfo::exists(folder + QString::fromLatin1(SettingsFile::kFileName));
    facts.installedLayout =
        QFileInfo(folder + QStringLiteral("../") + QString::fromLatin1(FileLocations::kDataFolder))
            .isDir();
    facts.xdgConfigHome = environment.variable("XDG_CONFIG_HOME");
    facts.xdgStateHome = environment.variable("XDG_STATE_HOME");
    facts.home = environment.variable("HOME");
    return facts;
}

FileLocations ProgramLocations::forExecutable(const std::string& executableFolder,
                                              const Environment& environment) {
    return FileLocations::decide(facts(executableFolder, environment));
}

bool ProgramLocations::createFolders(const FileLocations& locations) {
    bool made = true;
    for (const std::string& folder : locations.foldersToCreate)
        made = QDir().mkpath(toQString(folder)) && made;
    return made;
}

} // namespace tally
