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

namespace tally {

namespace {

constexpr const char* kLineEnd = "\r\n";

// Lines split at LF, one trailing CR removed, so CR LF and LF files read
// alike. A final fragment without LF is a line unless reading broke off in
// it, in which case it may be cut short and is dropped.
std::vector<std::string> splitLines(const std::string& content, bool keepLastFragment) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = content.find('\n', start);
        if (end == std::string::npos && !keepLastFragment)
            break;
        std::string line =
            content.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

constexpr const char* kCouldNotReadReason = "the settings file could not be read";

std::string withoutLineBreaks(std::string value) {
    return SettingsFile::storedText(std::move(value));
}

void applyFlag(const std::string& value, bool& option) {
    if (value == "1")
        option = true;
    else if (value == "0")
        option = false;
}

// A whole number limited to [min, max]; false when the value is not one.
bool readRanged(const std::string& value, int min, int max, int& option) {
    const auto number = parseInteger32(value);
    if (!number)
        return false;
    option = std::clamp(*number, min, max);
    return true;
}

void applyReleaseNotify(const std::string& value, Settings& settings) {
    const std::size_t comma = value.find(',');
    settings.releaseNotify = value.substr(0, comma) == "1";
    // Without a release text the remembered one stays.
    if (comma != std::string::npos)
        settings.knownRelease = value.substr(comma + 1);
}

AudioAlert audioAlertFrom(const std::string& value) {
    if (value.size() == 1 && value[0] >= '1' && value[0] <= '4')
        return static_cast<AudioAlert>(value[0] - '0');
    return AudioAlert::None;
}

void applyOrientation(const std::string& value, Orientation& orientation) {
    if (value == "0")
        orientation = Orientation::Vertical;
    else if (value == "1")
        orientation = Orientation::Horizontal;
}

void appendLine(std::string& out, std::string_view name, std::string_view value) {
    out.append(name).append("=").append(value).append(kLineEnd);
}

const char* flagText(bool value) {
    return value ? "1" : "0";
}

int writtenAudioMode(AudioAlert mode) {
    // With no choice in force the program is silent, which is mode 1.
    return mode == AudioAlert::None ? static_cast<int>(AudioAlert::NoAudio)
                                    : static_cast<int>(mode);
}

} // namespace

SettingsFile::SettingsFile(std::string programFolder, Settings& settings, DeviceList& devices,
                           SettingsFileLinks links)
    : programFolder_(std::move(programFolder)), settings_(settings), devices_(devices),
      links_(links) {}

SettingsFile::LoadResult SettingsFile::load() {
    links_.checkTimer.stop();
    devices_.clear();

    const LoadResult result = readFile();
    if (result == LoadResult::VersionError) {
        links_.messages.error(kVersionErrorText);
        links_.programExit.endProgram(0);
        return result;
    }
    if (result == LoadResult::ReadWithWarning)
        links_.messages.warning(kCannotReadText);
    finishReading();
    return result;
}

SettingsFile::LoadResult SettingsFile::readFile() {
    const FileReadResult file = links_.files.readFile(filePath());
    const bool complete = file.status == FileReadResult::Status::Ok;
    const bool leftUnread = file.status == FileReadResult::Status::OpenFailed ||
                            file.status == FileReadResult::Status::ReadError;
    unreadReason_ = leftUnread ? kCouldNotReadReason : "";
    if (!complete && file.status != FileReadResult::Status::ReadError)
        return LoadResult::ReadWithWarning;

    const std::vector<std::string> lines = splitLines(file.content, complete);
    if (lines.empty() && !complete)
        return LoadResult::ReadWithWarning; // broke off before the header was whole
    if (lines.empty() || !lines.front().starts_with(kAcceptedHeader))
        return LoadResult::VersionError;
    const LoadResult result = readLines(lines);
    return complete ? result : LoadResult::ReadWithWarning;
}

SettingsFile::LoadResult SettingsFile::readLines(const std::vector<std::string>& lines) {
    for (std::size_t index = 1; index < lines.size(); ++index) {
        if (applyLine(lines[index]) == LineOutcome::StopReading) {
            // The lines after this one (devices among them) were never read.
            unreadReason_ = "reading the settings file stopped at line " +
                            std::to_string(index + 1) + " (" + lines[index] + ")";
            return LoadResult::ReadWithWarning;
        }
    }
    return LoadResult::Read;
}

SettingsFile::LineOutcome SettingsFile::applyLine(const std::string& line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos)
        return LineOutcome::Applied; // no key: ignored
    const SettingKey* key = SettingsKeys::find(std::string_view(line).substr(0, equals));
    if (key == nullptr)
        return LineOutcome::Applied;
    return applyValue(*key, line.substr(equals + 1));
}

SettingsFile::LineOutcome SettingsFile::applyValue(const SettingKey& key,
                                                   const std::string& value) {
    switch (key.kind) {
    case SettingKind::Interval:
        return applyRanged(value, Settings::kIntervalMin, Settings::kIntervalMax,
                           settings_.interval);
    case SettingKind::Threshold:
        return applyRanged(value, Settings::kThresholdMin, Settings::kThresholdMax,
                           settings_.threshold);
    case SettingKind::ReleaseNotify:
        applyReleaseNotify(value, settings_);
        break;
    case SettingKind::Flag:
        applyFlag(value, settings_.*key.flag);
        break;
    case SettingKind::Text:
        settings_.*key.text = value;
        break;
    case SettingKind::AudioAlert:
        settings_.audAlert = audioAlertFrom(value);
        break;
    case SettingKind::Password:
        settings_.smsPassword = unscramble(value);
        break;
    case SettingKind::SmsConsecutive:
        // A count that does not read as a number keeps the current one.
        readRanged(value, Settings::kSmsConsecutiveMin, Settings::kSmsConsecutiveMax,
                   settings_.smsConsec);
        break;
    case SettingKind::Skin:
        links_.skins.selectByName(value);
        break;
    case SettingKind::Orientation:
        applyOrientation(value, settings_.orientation);
        break;
    case SettingKind::Device:
        devices_.append(DeviceLine(value));
        break;
    }
    return LineOutcome::Applied;
}

SettingsFile::LineOutcome SettingsFile::applyRanged(const std::string& value, int min, int max,
                                                    int& option) {
    return readRanged(value, min, max, option) ? LineOutcome::Applied : LineOutcome::StopReading;
}

void SettingsFile::finishReading() {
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
    links_.log.addToLog("SETTINGS: Saved");
    const std::string error = links_.files.writeFileReplacing(filePath(), formatted());
    if (error.empty()) {
        unreadReason_.clear(); // the file now holds exactly what this run has
        return true;
    }
    if (report == FailureReport::LogOnly)
        links_.log.addToLog("SETTINGS: Not saved, " + error, EventPriority::kFailure);
    else
        links_.messages.error("The settings could not be saved.\r\n" + error);
    return false;
}

std::string SettingsFile::saveQuestion(const std::string& question) const {
    if (!fileLeftUnread())
        return question;
    return "The settings file holds more than this program could read: " + unreadReason_ +
           ".\r\nSaving replaces the whole file with the settings in use now.\r\n\r\n" + question;
}

std::string SettingsFile::storedText(std::string value) {
    // A value may not break the line it is written on.
    std::replace(value.begin(), value.end(), '\n', ' ');
    std::replace(value.begin(), value.end(), '\r', ' ');
    return value;
}

bool SettingsFile::makeBackupCopy() {
    return links_.files.copyFileIfAbsent(filePath(), backupFilePath());
}

std::string SettingsFile::formatted() const {
    std::string out = std::string(kHeader) + kLineEnd;
    out.reserve(64 * (SettingsKeys::inFileOrder().size() + devices_.size()));
    for (const SettingKey& key : SettingsKeys::inFileOrder())
        writeKey(key, out);
    return out;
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
        appendLine(out, key.name, flagText(settings_.*key.flag));
        break;
    case SettingKind::Text:
        appendLine(out, key.name, withoutLineBreaks(settings_.*key.text));
        break;
    case SettingKind::AudioAlert:
        appendLine(out, key.name, std::to_string(writtenAudioMode(settings_.audAlert)));
        break;
    case SettingKind::Password:
        appendLine(out, key.name, scramble(settings_.smsPassword));
        break;
    case SettingKind::SmsConsecutive:
        appendLine(out, key.name, std::to_string(settings_.smsConsec));
        break;
    case SettingKind::Skin:
        for (const std::string& skin : links_.skins.selectedNames())
            appendLine(out, key.name, withoutLineBreaks(skin));
        break;
    case SettingKind::Orientation:
        appendLine(out, key.name, settings_.orientation == Orientation::Horizontal ? "1" : "0");
        break;
    case SettingKind::Device:
        for (const DeviceLine& device : devices_.entries())
            appendLine(out, key.name, withoutLineBreaks(device.text()));
        break;
    }
}

} // namespace tally
