/*
 * Carries out "--autostart on|off" by writing or deleting the autostart entry under the user's
 * config folder, found from XDG_CONFIG_HOME or HOME. It reports the result on out or errors and
 * returns 0 or 1.
 */
#include "app/AutostartCommand.h"

#include "core/AutostartEntry.h"
#include "core/FileLocations.h"
#include "platform/Environment.h"
#include "ui/QtText.h"

#include <ostream>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tally {
namespace {

constexpr int kFailed = 1;

int writeEntry(const QString& path, const std::string& executablePath, std::ostream& out,
               std::ostream& errors) {
    QSaveFile file(path);
    const std::string contents = AutostartEntry::contents(executablePath);
    // The chain stops at the first failure: the parent folder is made, then QSaveFile writes a
    // temporary file and commit puts it in place, so an earlier entry is never left half written.
    if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly) ||
        file.write(contents.data(), static_cast<qint64>(contents.size())) < 0 || !file.commit()) {
        errors << "Cannot write " << toStdString(path) << ": " << toStdString(file.errorString())
               << "\n";
        return kFailed;
    }
    out << "Tally Lamp starts with the session: " << toStdString(path) << "\n";
    return 0;
}

int removeEntry(const QString& path, std::ostream& out, std::ostream& errors) {
    QFile file(path);
    // A missing entry counts as already removed and reports success.
    if (file.exists() && !file.remove()) {
        errors << "Cannot remove " << toStdString(path) << ": " << toStdString(file.errorString())
               << "\n";
        return kFailed;
    }
    out << "Tally Lamp no longer starts with the session.\n";
    return 0;
}

} // namespace

int AutostartCommand::run(bool on, const std::string& executablePath,
                          const Environment& environment, std::ostream& out, std::ostream& errors) {
    const auto configHome = FileLocations::configHome(environment.variable("XDG_CONFIG_HOME"),
                                                      environment.variable("HOME"));
    // Without either variable there is no folder to act on, so nothing is written or removed.
    if (!configHome) {
        errors << "Neither XDG_CONFIG_HOME nor HOME names a folder.\n";
        return kFailed;
    }
    const QString path = toQString(AutostartEntry::path(*configHome));
    return on ? writeEntry(path, executablePath, out, errors) : removeEntry(path, out, errors);
}

} // namespace tally
