#pragma once

#include <functional>
#include <string>

namespace tally {

class EventLog;
class MessageBoxes;
class ProgramExit;
class ProgramWindow;
class SettingsFile;
class SkinCatalog;
class SoundPlayer;

// The main window's own commands and sequences, without any window: start-up,
// "Reset", "Check Now", "Suspend Alarms", "Save Settings", "Exit", the end of
// the session, and the pattern of the commands that open a window.
class ProgramCommands {
public:
    struct Links {
        SettingsFile& settingsFile;
        SkinCatalog& skins;
        EventLog& log;
        SoundPlayer& sound;
        MessageBoxes& messages;
        ProgramExit& programExit;
        ProgramWindow& window;
    };

    explicit ProgramCommands(Links links) : links_(links) {}

    // The main window is first shown.
    void started();
    // The start-up timer expired: read the settings, build the bar, check
    // once at once and start the check timer.
    void startupSequence();
    // Rebuilds the bar with the current skin ("opus" when none is current).
    // False when there is no skin at all: the program has been ended.
    bool loadSkin();
    void reset();
    void checkNow();
    void setAlarmsSuspended(bool suspended);
    bool alarmsSuspended() const { return alarmsSuspended_; }
    // False when the file could not be written; the settings file has told the user.
    bool saveSettings();
    // A save the user did not ask for in so many words (the new-release
    // window's OK): skipped, with the reason in the log, while the file holds
    // settings this run never read.
    void saveSettingsUnasked();
    // Saves, keeps the one-time backup copy and ends with exit code 0. When
    // the save fails the program keeps running, so no change is lost.
    void exitProgram();
    // The session is ending (logout, SIGTERM): save and end without asking.
    // Before the settings were first read nothing is saved.
    void endSession();
    // Logs the command's line, waits for the cycle to end, then shows.
    void openWindow(const std::string& logLine, const std::function<void()>& show);

private:
    bool mayReplaceSettingsFile();
    Links links_;
    bool alarmsSuspended_ = false;
    bool settingsRead_ = false;
};

} // namespace tally
