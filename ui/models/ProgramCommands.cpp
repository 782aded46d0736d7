#include "ui/models/ProgramCommands.h"

#include "core/EventLog.h"
#include "core/MessageBoxes.h"
#include "core/ProgramExit.h"
#include "core/SettingsFile.h"
#include "platform/SoundPlayer.h"
#include "ui/models/ProgramWindow.h"
#include "ui/models/SkinCatalog.h"

namespace tally {

void ProgramCommands::started() {
    links_.log.addToLog("TALLYLAMP: Started");
}

void ProgramCommands::startupSequence() {
    links_.window.stopStartupTimer();
    if (links_.settingsFile.load() == SettingsFile::LoadResult::VersionError)
        return;
    settingsRead_ = true;
    if (!loadSkin())
        return;
    links_.window.stopColourKeying();
    links_.window.startCheckCycle();
    links_.window.startCheckTimer();
}

bool ProgramCommands::loadSkin() {
    if (!links_.skins.resolveForRebuild()) {
        links_.messages.error(SkinCatalog::kNoSkinsText);
        links_.programExit.endProgram(0);
        return false;
    }
    links_.window.buildBar();
    return true;
}

void ProgramCommands::reset() {
    links_.log.addToLog("TALLYLAMP RESET");
    links_.window.startStartupTimer();
}

void ProgramCommands::checkNow() {
    if (!links_.window.isChecking())
        links_.window.startCheckCycle();
}

void ProgramCommands::setAlarmsSuspended(bool suspended) {
    // Resuming stops whatever plays; suspending leaves a sound playing.
    if (alarmsSuspended_ && !suspended)
        links_.sound.stop();
    alarmsSuspended_ = suspended;
}

bool ProgramCommands::saveSettings() {
    return links_.settingsFile.save();
}

bool ProgramCommands::mayReplaceSettingsFile() {
    // Before the first read there is nothing of the user's to keep, and
    // saving the defaults would overwrite the file that was about to be read.
    if (!settingsRead_)
        return false;
    // A file that could not be read in full holds settings this run never
    // saw; only the user replaces it, with "Save Settings" or a dialog's OK.
    if (links_.settingsFile.fileLeftUnread()) {
        links_.log.addToLog("SETTINGS: Not saved, " + links_.settingsFile.unreadReason(),
                            EventPriority::kFailure);
        return false;
    }
    return true;
}

void ProgramCommands::saveSettingsUnasked() {
    if (mayReplaceSettingsFile())
        saveSettings();
}

void ProgramCommands::exitProgram() {
    if (mayReplaceSettingsFile()) {
        if (!saveSettings())
            return; // the save has said why; nothing is lost by staying
        links_.settingsFile.makeBackupCopy();
    }
    links_.programExit.endProgram(0);
}

void ProgramCommands::endSession() {
    // Nobody is left to answer a message box: a failed save is logged and the
    // program ends all the same.
    if (mayReplaceSettingsFile() && links_.settingsFile.save(SettingsFile::FailureReport::LogOnly))
        links_.settingsFile.makeBackupCopy();
    links_.programExit.endProgram(0);
}

void ProgramCommands::openWindow(const std::string& logLine, const std::function<void()>& show) {
    links_.log.addToLog(logLine);
    links_.window.waitWhileChecking();
    show();
}

} // namespace tally
