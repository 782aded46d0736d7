/*
 * Reads the settings file into the settings, the device list and the skin selection, and writes it
 * back from them. Loading is readNow, which reads the file and parses it over a base, then apply,
 * which stops the check timer, clears the devices, copies the parsed values in through take,
 * reports a version error or a warning, and finally restarts the timer and notifies the read
 * listener. Lines the reader did not understand are kept with the key line they followed (anchor
 * and occurrence), and formatted places each one after that entry again. save compares the bytes
 * on disk with onDisk_, recorded at the last read or write, so an outside edit is never
 * overwritten.
 */
#include "core/SettingsFile.h"

#include "core/CheckTimer.h"
#include "core/EventLog.h"
#include "core/MessageBoxes.h"
#include "core/ProgramExit.h"
#include "core/SettingsKeys.h"
#include "core/SettingsReadListener.h"
#include "core/SkinList.h"
#include "platform/FileStore.h"
#include "support/IntegerText.h"
#include "support/PasswordScrambling.h"

#include <algorithm>
#include <set>

namespace tally {

namespace {

// The file is written with CR LF line ends. The reader strips a trailing '\r', so either form
// reads back the same.
constexpr const char* kLineEnd = "\r\n";

// Stored in unreadReason_ when the file could not be opened or reading broke off. Any non-empty
// reason makes fileLeftUnread() true, and saveQuestion then warns before a save.
constexpr const char* kCouldNotReadReason = "the settings file could not be read";

std::string withoutLineBreaks(std::string value) {
    return SettingsFile::storedText(std::move(value));
}

// Writes "name=value\r\n" with the value unescaped, so free text must pass through
// withoutLineBreaks first or it would split into lines of its own.
void appendLine(std::string& out, std::string_view name, std::string_view value) {
    out.append(name).append("=").append(value).append(kLineEnd);
}

// Keys written once per entry; lines kept after them go with their entry.
bool isRepeated(SettingKind kind) {
    // formatted() skips its occurrence-0 writeForeign call for these kinds, because writeKey
    // places the kept lines after each entry itself; otherwise they would be written twice.
    return kind == SettingKind::Device || kind == SettingKind::Skin || kind == SettingKind::Via ||
           kind == SettingKind::Maintenance;
}

const char* flagText(bool value) {
    // These are the only two values applyFlag accepts when the file is read back.
    return value ? "1" : "0";
}

int writtenAudioMode(AudioAlert mode) {
    // With no choice in force the program is silent, which is mode 1.
    return mode == AudioAlert::None ? static_cast<int>(AudioAlert::NoAudio)
                                    : static_cast<int>(mode);
}

} // namespace

// settings and devices are held by reference, so both must outlive this object.
SettingsFile::SettingsFile(std::string programFolder, Settings& settings, DeviceList& devices,
                           SettingsFileLinks links)
    : programFolder_(std::move(programFolder)), settings_(settings), devices_(devices),
      links_(links) {}

std::optional<std::string> SettingsFile::Snapshot::refusal() const {
    // A file that was not read whole is reported by its status: NotFound gets a fixed text, and
    // every other status gets the store's errorText. This includes ReadError, even when a prefix
    // of the file was parsed.
    if (file.status != FileReadResult::Status::Ok)
        return path + ": " +
               (file.status == FileReadResult::Status::NotFound ? "No such file or directory"
                                                                : file.errorText);
    if (reading.refusal)
        return SettingsCheck::report(path, *reading.refusal);
    return std::nullopt;
}

SettingsFile::Snapshot SettingsFile::readNow(const Settings& base) const {
    // Starts unparsed with an empty reading; only the path that reaches SettingsReader sets
    // parsed.
    Snapshot snapshot{filePath(), links_.files.readFile(filePath()), {}, false};
    // A copy, so it can be trimmed while snapshot.file.content keeps the full bytes for take to
    // store as onDisk_.
    std::string content = snapshot.file.content;
    if (snapshot.file.status == FileReadResult::Status::ReadError) {
        // Broken off: the last fragment may be cut short and is dropped.
        const std::size_t lastEnd = content.rfind('\n');
        // For example, "[Tally Lamp 2.20]\r\nInterval=5\r\nThre" keeps everything through the '\n'
        // after "Interval=5" and drops "Thre". With no '\n' at all, nothing is left.
        content.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
        if (content.empty())
            return snapshot; // broke off before the header was whole
    } else if (snapshot.file.status != FileReadResult::Status::Ok) {
        // NotFound and OpenFailed leave the snapshot unparsed, and take then answers
        // ReadWithWarning.
        return snapshot;
    }
    // Keys the file lacks keep their values from base.
    snapshot.reading = SettingsReader::read(content, base);
    snapshot.parsed = true;
    return snapshot;
}

SettingsFile::LoadResult SettingsFile::apply(const Snapshot& snapshot) {
    // The timer stays stopped while the device list is emptied and refilled. finishReading starts
    // it again, but the VersionError path does not, because the program is being ended.
    links_.checkTimer.stop();
    devices_.clear();

    const LoadResult result = take(snapshot);
    if (result == LoadResult::VersionError) {
        links_.messages.error(kVersionErrorText);
        links_.programExit.endProgram(0);
        return result;
    }
    if (result == LoadResult::ReadWithWarning)
        links_.messages.warning(std::string(kCannotReadText) + "\r\n" + cannotReadText(snapshot));
    finishReading();
    // This run's settings as text just after the read. save compares against it to tell whether
    // this run has changed anything since.
    formattedAtRead_ = formatted();
    // Enables the outside-edit check in save. Before the first apply, there is no read to compare
    // against.
    readOnce_ = true;
    return result;
}

SettingsFile::LoadResult SettingsFile::take(const Snapshot& snapshot) {
    using Status = FileReadResult::Status;
    const Status status = snapshot.file.status;
    const SettingsReading& reading = snapshot.reading;
    const bool complete = status == Status::Ok;
    // NotFound is not counted as unread: with no file there is nothing a save could replace.
    const bool leftUnread = status == Status::OpenFailed || status == Status::ReadError;
    unreadReason_ = leftUnread ? kCouldNotReadReason : "";
    firstProblem_ = reading.refusal ? SettingsCheck::report(snapshot.path, *reading.refusal) : "";
    foreignLines_.clear();
    // The full bytes, including any fragment readNow dropped, so that save compares against
    // exactly what was on disk.
    onDisk_ = status == Status::NotFound ? std::nullopt
                                         : std::optional<std::string>(snapshot.file.content);
    // Returns before settings_ is touched, so the settings in use stay as they were. The device
    // list stays empty, because apply has already cleared it.
    if (!snapshot.parsed)
        return LoadResult::ReadWithWarning; // missing, unreadable, or broken off in the header
    if (reading.outcome == SettingsReading::Outcome::NotSettingsFile)
        return LoadResult::VersionError;

    // The whole Settings is replaced. reading.settings started as the base, so options whose keys
    // are absent keep their values.
    settings_ = reading.settings;
    for (const DeviceLine& device : reading.devices)
        devices_.append(device);
    for (const std::string& skin : reading.skins)
        links_.skins.selectByName(skin);
    // Kept so that formatted() can write them back in their places.
    foreignLines_ = reading.foreignLines;
    if (reading.outcome == SettingsReading::Outcome::StoppedEarly) {
        // The lines after this one (devices among them) were never read.
        unreadReason_ = "reading the settings file stopped at line " +
                        std::to_string(reading.unreadLine) + " (" + reading.unreadText + ")";
        return LoadResult::ReadWithWarning;
    }
    // A parsed snapshot whose status is not Ok is one that broke off with ReadError: what was read
    // is applied, but the result is a warning.
    return complete ? LoadResult::Read : LoadResult::ReadWithWarning;
}

// The line the "Can not find INI file!" box adds: where it looked and the
// example to copy, or the first thing that kept the file from reading.
std::string SettingsFile::cannotReadText(const Snapshot& snapshot) const {
    // Checks in order: a missing file names where it looked (and the sample, when one is set),
    // then the read's first problem, then the snapshot's refusal, and last "path: " plus
    // unreadReason_.
    if (snapshot.file.status == FileReadResult::Status::NotFound)
        return "Looked for " + snapshot.path +
               (sampleFile_.empty() ? std::string()
                                    : "; an example to copy there is " + sampleFile_);
    if (!firstProblem_.empty())
        return firstProblem_;
    return snapshot.refusal().value_or(snapshot.path + ": " + unreadReason_);
}

void SettingsFile::finishReading() {
    // Devices beyond the capacity stay in devices_, so formatted() still writes them back.
    if (devices_.size() > DeviceList::kCapacity) {
        links_.messages.warning("The settings file lists " + std::to_string(devices_.size()) +
                                " devices and gaps.\r\nOnly the first " +
                                std::to_string(DeviceList::kCapacity) +
                                " are shown and checked; the others are kept in the file.");
    }
    // The checkable index list is derived from the device list on demand, so
    // it is current here without a rebuild.
    links_.readListener.settingsRead();
    links_.checkTimer.start();
}

bool SettingsFile::save(FailureReport report) {
    const std::string text = formatted();
    const FileReadResult now = links_.files.readFile(filePath());
    // A file that reads now gives its bytes, and a vanished file gives nothing. Any other failure
    // counts as unchanged by taking onDisk_, so only a real difference is treated as an edit.
    const std::optional<std::string> current =
        now.status == FileReadResult::Status::Ok         ? std::optional<std::string>(now.content)
        : now.status == FileReadResult::Status::NotFound ? std::nullopt
                                                         : onDisk_; // unknown: as read
    // Before the first read there is no edit to tell from this run's own.
    if (readOnce_ && current != onDisk_) {
        if (text == formattedAtRead_) {
            // Nothing of this run's to lose: the edit is taken instead.
            links_.log.addToLog("SETTINGS: Not saved, the file was changed outside the program; "
                                "the change is read",
                                EventPriority::kWarning);
            // The handler is expected to read the edit in. Without one, nothing is reloaded, and
            // the result is still true.
            if (outsideEdit_)
                outsideEdit_();
            return true;
        }
        // This run's settings go to the ".unsaved" file, and the edited file is left alone.
        return writeBeside(text, report);
    }
    links_.log.addToLog("SETTINGS: Saved");
    // Reached with no outside edit, or before the first read.
    if (!writeTo(filePath(), text, report))
        return false;
    unreadReason_.clear(); // the file now holds exactly what this run has
    // The written text becomes both the disk baseline and this run's baseline, so the next save
    // with no outside edit just writes again.
    onDisk_ = text;
    formattedAtRead_ = text;
    return true;
}

// Both the file and this run's settings changed: neither is lost.
bool SettingsFile::writeBeside(const std::string& text, FailureReport report) {
    // filePath() plus ".unsaved", beside the file that was read or the one set with useFile.
    const std::string unsaved = filePath() + kUnsavedSuffix;
    if (!writeTo(unsaved, text, report))
        return false;
    const std::string message = "The settings file was changed outside the program.\r\nIt is "
                                "left as it is; the settings in use were saved to " +
                                unsaved + ".";
    links_.log.addToLog("SETTINGS: Not saved over an outside edit, saved to " + unsaved,
                        EventPriority::kWarning);
    // With LogOnly, the move is only logged, since nobody is there to read a box.
    if (report == FailureReport::MessageBox)
        links_.messages.warning(message);
    return true;
}

bool SettingsFile::writeTo(const std::string& path, const std::string& text, FailureReport report) {
    // An empty string from the store means the write succeeded; otherwise it holds the error text
    // reported below.
    const std::string error = links_.files.writeFileReplacing(path, text);
    if (error.empty())
        return true;
    if (report == FailureReport::LogOnly)
        links_.log.addToLog("SETTINGS: Not saved, " + error, EventPriority::kFailure);
    else
        links_.messages.error("The settings could not be saved.\r\n" + error);
    return false;
}

std::string SettingsFile::saveQuestion(const std::string& question) const {
    // Asks the question unchanged unless part of the file was never read.
    if (!fileLeftUnread())
        return question;
    return "The settings file holds more than this program could read: " + unreadReason_ +
           ".\r\nSaving replaces the whole file with the settings in use now.\r\n\r\n" + question;
}

std::string SettingsFile::storedText(std::string value) {
    // A value may not break the line it is written on.
    std::replace(value.begin(), value.end(), '\n', ' ');
    // For example, "a\r\nb" becomes "a  b", with two spaces, one for each character.
    std::replace(value.begin(), value.end(), '\r', ' ');
    return value;
}

bool SettingsFile::makeBackupCopy() {
    // Returns the store's result; an existing backup is never overwritten.
    return links_.files.copyFileIfAbsent(filePath(), backupFilePath());
}

std::string SettingsFile::backupFilePath() const {
    // With no useFile path, the backup goes in the program folder, which ends with "/".
    if (filePath_.empty())
        return programFolder_ + kBackupFileName;
    // Beside the file actually read.
    const std::size_t slash = filePath_.rfind('/');
    // For example, "/data/s.ini" gives "/data/TallyLamp.220". A path with no '/' gives the bare
    // name.
    return (slash == std::string::npos ? std::string() : filePath_.substr(0, slash + 1)) +
           kBackupFileName;
}

std::string SettingsFile::formatted() const {
    std::string out = std::string(kHeader) + kLineEnd;
    // Only a capacity hint of about 64 bytes per line, so appends rarely reallocate; the output
    // does not depend on it.
    out.reserve(64 * (SettingsKeys::inFileOrder().size() + devices_.size()));
    // Lines kept before the first known key have the empty anchor, so they follow the header.
    writeForeign("", 0, out);
    for (const SettingKey& key : SettingsKeys::inFileOrder()) {
        writeKey(key, out);
        if (!isRepeated(key.kind))
            writeForeign(key.name, 0, out);
    }
    // Those whose line is gone (a device removed) close the file.
    for (const ForeignLine& line : foreignLines_)
        if (!anchorWritten(line))
            out.append(line.text).append(kLineEnd);
    return out;
}

// Must agree with where writeKey and writeForeign put lines. A line counted here as written but
// never written would be lost; one written but not counted would appear twice.
bool SettingsFile::anchorWritten(const ForeignLine& line) const {
    if (line.anchor.empty())
        return true;
    const SettingKey* key = SettingsKeys::find(line.anchor);
    if (key == nullptr)
        return false;
    switch (key->kind) {
    case SettingKind::Device:
        // For example, if 3 devices were read and one was removed, the lines kept after the third
        // (occurrence 2) move to the end of the file.
        return line.occurrence < devices_.size();
    case SettingKind::Skin:
        return line.occurrence < links_.skins.selectedNames().size();
    case SettingKind::Via:
        // Unused Via lines carry kUnused plus a count; writeEntries writes them after the used
        // entries, so they always count as placed.
        return line.occurrence < settings_.via.size() || line.occurrence >= ForeignLine::kUnused;
    case SettingKind::Maintenance:
        return line.occurrence < settings_.maintenance.size() ||
               line.occurrence >= ForeignLine::kUnused;
    default:
        // Non-repeated keys write their foreign lines only for occurrence 0.
        return line.occurrence == 0;
    }
}

void SettingsFile::writeForeign(std::string_view anchor, std::size_t occurrence,
                                std::string& out) const {
    // A linear scan that keeps the read order among lines with the same anchor and occurrence.
    for (const ForeignLine& line : foreignLines_)
        if (line.anchor == anchor && line.occurrence == occurrence)
            out.append(line.text).append(kLineEnd);
}

// The used lines of a key in order, then its unused ones, each followed by
// the lines kept after it: read again, each line is used or not as before.
void SettingsFile::writeEntries(std::string_view name, const std::vector<std::string>& values,
                                std::string& out) const {
    for (std::size_t index = 0; index < values.size(); ++index) {
        appendLine(out, name, withoutLineBreaks(values[index]));
        writeForeign(name, index, out);
    }
    // A set sorts and de-duplicates, so unused entries come back in read order: kUnused+0,
    // kUnused+1, and so on.
    std::set<std::size_t> unused;
    for (const ForeignLine& line : foreignLines_)
        if (line.anchor == name && line.occurrence >= ForeignLine::kUnused)
            unused.insert(line.occurrence);
    for (const std::size_t occurrence : unused)
        writeForeign(name, occurrence, out);
}

void SettingsFile::writeKey(const SettingKey& key, std::string& out) const {
    switch (key.kind) {
    case SettingKind::Interval:
        appendLine(out, key.name, std::to_string(settings_.interval));
        break;
    case SettingKind::Threshold:
        appendLine(out, key.name, std::to_string(settings_.threshold));
        break;
    case SettingKind::ReleaseNotify: {
        // Built by appending: GCC 12 misreads the inlined copies of a
        // prepending "," + text as overlapping (-Wrestrict) at -O3.
        std::string value = flagText(settings_.releaseNotify);
        value += ',';
        value += withoutLineBreaks(settings_.knownRelease);
        appendLine(out, key.name, value);
        break;
    }
    case SettingKind::Flag:
        // The SettingKey's member pointer chooses which bool this generic Flag line writes.
        appendLine(out, key.name, flagText(settings_.*key.flag));
        break;
    case SettingKind::Text:
        appendLine(out, key.name, withoutLineBreaks(settings_.*key.text));
        break;
    case SettingKind::AudioAlert:
        appendLine(out, key.name, std::to_string(writtenAudioMode(settings_.audAlert)));
        break;
    case SettingKind::Password:
        // Written disguised; the reader unscrambles it.
        appendLine(out, key.name, scramble(settings_.smsPassword));
        break;
    case SettingKind::SmsConsecutive:
        appendLine(out, key.name, std::to_string(settings_.smsConsec));
        break;
    case SettingKind::Skin: {
        // Held as a copy, so the indexes stay valid for the whole loop.
        const std::vector<std::string> skins = links_.skins.selectedNames();
        for (std::size_t index = 0; index < skins.size(); ++index) {
            appendLine(out, key.name, withoutLineBreaks(skins[index]));
            writeForeign(key.name, index, out);
        }
    } break;
    case SettingKind::Orientation:
        // Any orientation other than Horizontal is written as "0".
        appendLine(out, key.name, settings_.orientation == Orientation::Horizontal ? "1" : "0");
        break;
    case SettingKind::Device:
        for (std::size_t index = 0; index < devices_.size(); ++index) {
            appendLine(out, key.name, withoutLineBreaks(devices_.entries()[index].text()));
            writeForeign(key.name, index, out);
        }
        break;
    case SettingKind::Via: {
        std::vector<std::string> values;
        for (const ViaLink& link : settings_.via)
            values.push_back(DeviceRoutes::text(link));
        writeEntries(key.name, values, out);
    } break;
    case SettingKind::Maintenance: {
        std::vector<std::string> values;
        for (const MaintenanceWindow& window : settings_.maintenance)
            values.push_back(window.text());
        writeEntries(key.name, values, out);
    } break;
    }
}

} // namespace tally
