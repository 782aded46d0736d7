#pragma once

#include "core/DeviceList.h"
#include "core/Settings.h"
#include "core/SettingsReader.h"
#include "platform/FileStore.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tally {

class CheckTimer;
class EventLog;
class FileStore;
class MessageBoxes;
class ProgramExit;
class SettingsReadListener;
class SkinList;
struct SettingKey;

// What reading and writing the settings file reaches beyond the data itself.
struct SettingsFileLinks {
    FileStore& files;
    MessageBoxes& messages;
    CheckTimer& checkTimer;
    ProgramExit& programExit;
    SkinList& skins;
    SettingsReadListener& readListener;
    EventLog& log;
};

// "TallyLamp.ini" in the program folder: a version header, then "Key=value"
// lines in a fixed order, CR LF line ends, the device list last. Reading
// accepts LF line ends too and matches keys without regard to letter case.
class SettingsFile {
public:
    static constexpr const char* kFileName = "TallyLamp.ini";
    static constexpr const char* kBackupFileName = "TallyLamp.220";
    static constexpr const char* kHeader = "[Tally Lamp 2.20]";
    static constexpr std::string_view kAcceptedHeader = "[Tally Lamp 2.";
    static constexpr const char* kVersionErrorText =
        "Error in INI file!\r\nExpected version 2.00 or above.";
    static constexpr const char* kCannotReadText =
        "Can not find INI file!\r\nTo create a new INI file, you must first save your default "
        "settings.";

    // How a failed save is reported: in an error box the user answers, or,
    // when nobody can answer (the session is ending), in the event log only.
    enum class FailureReport { MessageBox, LogOnly };

    enum class LoadResult {
        Read,            // the whole file was applied
        ReadWithWarning, // stopped early or could not be read; what was read is kept
        VersionError,    // not a settings file of this version: the program has been ended
    };

    // The file as it is on disk now, read once and parsed once.
    struct Snapshot {
        std::string path;
        FileReadResult file;
        SettingsReading reading;
        bool parsed = false; // some whole line was read

        // "FILE: reason" or "FILE:LINE: problem" when this file is not to
        // replace settings in use; nothing when it reads cleanly.
        std::optional<std::string> refusal() const;
    };

    // programFolder ends with "/".
    SettingsFile(std::string programFolder, Settings& settings, DeviceList& devices,
                 SettingsFileLinks links);

    // Reads the file into the settings, the device list and the skin
    // selection. Options whose keys are absent keep their values.
    LoadResult load() { return apply(readNow(settings_)); }
    // The file as it is now, over base for the keys it lacks; nothing applied.
    Snapshot readNow(const Settings& base) const;
    // Takes a snapshot as load() takes the file.
    LoadResult apply(const Snapshot& snapshot);

    // Writes the whole file from the current state, the lines this program
    // does not know in their places. An edit made to the file outside the
    // program since it was read is never written over: when this run's own
    // settings are unchanged the edit is left for the outside-edit handler
    // to take, else this run's settings go to "FILE.unsaved" beside it. False
    // only when the settings could not be written anywhere; the previous
    // file is then left as it was.
    bool save(FailureReport report = FailureReport::MessageBox);
    // Called when save() found an outside edit and left it to be read.
    void setOutsideEditHandler(std::function<void()> handler) { outsideEdit_ = std::move(handler); }

    // Copies the file to "TallyLamp.220" beside it unless that copy exists.
    bool makeBackupCopy();

    // The file's text as save() writes it.
    std::string formatted() const;

    // The first problem of the last read, "FILE:LINE: message"; empty when
    // there was none that matters to the user (reading stopped, a malformed
    // device line, a cut last line).
    const std::string& firstProblem() const { return firstProblem_; }
    // The shipped example the "Can not find INI file!" box points to.
    void setSampleFile(std::string path) { sampleFile_ = std::move(path); }
    static constexpr const char* kUnsavedSuffix = ".unsaved";

    // True when the file exists but the last read did not take all of it: it
    // could not be opened (no permission, a folder in its place), an I/O error
    // broke it off, or reading stopped at an Interval or Threshold that is not
    // a number. Saving then would replace settings that were never read, so
    // only the user should decide to. A successful save clears it.
    bool fileLeftUnread() const { return !unreadReason_.empty(); }
    // Why, for the log: "the settings file could not be read" or where
    // reading stopped. Empty when nothing was left unread.
    const std::string& unreadReason() const { return unreadReason_; }
    // The question a dialog asks before it saves, preceded by a warning that
    // saving replaces settings that were never read when that is so.
    std::string saveQuestion(const std::string& question) const;

    // A value as the file stores it: line breaks become spaces.
    static std::string storedText(std::string value);

    // Reads and writes path instead of the usual file in the program folder.
    void useFile(std::string path) { filePath_ = std::move(path); }
    std::string filePath() const {
        return filePath_.empty() ? programFolder_ + kFileName : filePath_;
    }
    std::string backupFilePath() const;

private:
    LoadResult take(const Snapshot& snapshot);
    void finishReading();
    std::string cannotReadText(const Snapshot& snapshot) const;
    bool writeBeside(const std::string& text, FailureReport report);
    bool writeTo(const std::string& path, const std::string& text, FailureReport report);
    void writeKey(const SettingKey& key, std::string& out) const;
    void writeEntries(std::string_view name, const std::vector<std::string>& values,
                      std::string& out) const;
    bool anchorWritten(const ForeignLine& line) const;
    void writeForeign(std::string_view anchor, std::size_t occurrence, std::string& out) const;

    std::string programFolder_;
    std::string filePath_; // empty: the usual file
    std::string unreadReason_;
    std::string firstProblem_;
    std::string sampleFile_;
    std::vector<ForeignLine> foreignLines_;
    // The file's bytes when last read or written; nothing when there was none.
    std::optional<std::string> onDisk_;
    std::string formattedAtRead_; // this run's settings as they were then
    bool readOnce_ = false;
    std::function<void()> outsideEdit_;
    Settings& settings_;
    DeviceList& devices_;
    SettingsFileLinks links_;
};

} // namespace tally
