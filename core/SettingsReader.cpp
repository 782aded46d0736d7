/*
 * Parses settings-file text into a SettingsReading: settings laid over a base, device lines,
 * skins, unknown lines with their anchors, a problem list sorted by line, the first refusal and an
 * outcome. Reader walks the lines after the header. checkLine notes what is wrong with each line
 * and returns the key it sets, and readLine applies that key while the outcome is still Read;
 * after reading stops, lines are only checked. Via and Maintenance lines that fail their checks
 * are kept as unknown lines. At the end, device names used by Via and Maintenance lines are
 * checked against the device lines and the problems are sorted.
 */
#include "core/SettingsReader.h"

#include "core/DeviceList.h"
#include "core/DeviceRoutes.h"
#include "core/MaintenanceWindow.h"
#include "core/ServiceAddress.h"
#include "core/SettingsFile.h"
#include "core/SettingsKeys.h"
#include "support/AsciiCase.h"
#include "support/IntegerText.h"
#include "support/PasswordScrambling.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string_view>

namespace tally {

namespace {

using Problem = std::optional<std::string>;

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string key(const SettingKey& setting) {
    return std::string(setting.name);
}

// A whole number limited to [min, max]; stopsReading marks the keys whose
// non-number ends the program's reading of the file.
SettingsProblem rangedProblem(const SettingKey& setting, const std::string& value, int min, int max,
                              bool stopsReading) {
    const auto number = parseInteger32(value);
    if (!number) {
        const std::string outcome =
            stopsReading ? "reading stops here: the lines after it are not used" : "ignored";
        return {0, key(setting) + " " + quoted(value) + " is not a whole number; " + outcome,
                stopsReading};
    }
    if (*number < min || *number > max)
        return {0,
                key(setting) + " " + value + " is outside " + std::to_string(min) + " to " +
                    std::to_string(max) + "; " + std::to_string(std::clamp(*number, min, max)) +
                    " is used",
                false};
    // An empty message means the value is taken as written.
    return {};
}

Problem oneOf(const SettingKey& setting, const std::string& value,
              std::initializer_list<std::string_view> accepted, const std::string& outcome) {
    // An exact match, so " 1" or "01" is not accepted.
    if (std::find(accepted.begin(), accepted.end(), value) != accepted.end())
        return std::nullopt;
    std::string choices;
    for (const std::string_view choice : accepted)
        choices += (choices.empty() ? "" : ", ") + std::string(choice);
    return key(setting) + " " + quoted(value) + " is not one of " + choices + "; " + outcome;
}

// Each kind of key and what of its value the program would not take.
SettingsProblem valueProblem(const SettingKey& setting, const std::string& value) {
    switch (setting.kind) {
    case SettingKind::Interval:
        return rangedProblem(setting, value, Settings::kIntervalMin, Settings::kIntervalMax, true);
    case SettingKind::Threshold:
        return rangedProblem(setting, value, Settings::kThresholdMin, Settings::kThresholdMax,
                             true);
    case SettingKind::SmsConsecutive:
        return rangedProblem(setting, value, Settings::kSmsConsecutiveMin,
                             Settings::kSmsConsecutiveMax, false);
    case SettingKind::Flag:
    case SettingKind::Orientation:
        // An empty message means no problem, and checkLine adds nothing.
        return {0, oneOf(setting, value, {"0", "1"}, "ignored").value_or(""), false};
    case SettingKind::ReleaseNotify:
        return {
            0,
            oneOf(setting, value.substr(0, value.find(',')), {"0", "1"}, "taken as 0").value_or(""),
            false};
    case SettingKind::AudioAlert:
        return {0, oneOf(setting, value, {"1", "2", "3", "4"}, "no audio alert").value_or(""),
                false};
    case SettingKind::Text:
    case SettingKind::Password:
    case SettingKind::Skin:
    // Device, Via and Maintenance values are checked by checkDevice, checkVia and
    // checkMaintenance. Text, Password and Skin take any value.
    case SettingKind::Device: // these are checked on their own
    case SettingKind::Via:
    case SettingKind::Maintenance:
        return {};
    }
    return {};
}

// Always returns at least one part. For example, "a,,b" gives "a", "" and "b"; "" gives one empty
// part; and a trailing separator gives an empty last part.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos;
         at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

bool isDigits(std::string_view text) {
    // Empty text is not digits, so a bare "%>" or "mb<" fails below.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A host field naming a service is checked by the same parser the checker
// uses. Any other "://" would be pinged as a name that does not resolve.
Problem serviceAddressProblem(const std::string& host) {
    const ServiceAddress address = parseServiceAddress(host);
    // Service addresses are judged by the same parser the checker uses. Plain ICMP hosts pass
    // unless they contain "://".
    if (address.kind != ProbeKind::Icmp)
        return address.valid() ? std::nullopt
                               : Problem("service address " + quoted(host) + ": " + address.error);
    if (host.find("://") == std::string::npos)
        return std::nullopt;
    return "address " + quoted(host) +
           " is neither tcp://HOST:PORT nor an http:// or https:// address; it is pinged as a "
           "name that does not resolve";
}

Problem diskCheckProblem(const std::string& check) {
    // Empty, "None" and a single space all mean no disk check.
    if (check.empty() || check == "None" || check == " ")
        return std::nullopt;
    const bool percent = check.starts_with("%>");
    const bool megabytes = check.starts_with("mb<");
    // Neither kind: the text may be shorter than either prefix.
    const std::string number = percent     ? check.substr(2)
                               : megabytes ? check.substr(3)
                                           : std::string();
    // At most three digits keeps parseInteger in range: "%>85" and "%>100" pass, while "%>101" and
    // "%>0100" do not.
    if (percent && isDigits(number) && number.size() <= 3 && *parseInteger(number) <= 100)
        return std::nullopt;
    // Megabytes are limited only to ten digits, with no limit on the value.
    if (megabytes && isDigits(number) && number.size() <= 10)
        return std::nullopt;
    return "disk check " + quoted(check) +
           " is not None, mb<N (megabytes free) or %>N (0 to 100 per cent used); no disk check "
           "is made";
}

// "hh:mm(MTWTFSS)" with a dash for a day off.
bool isRebootTime(const std::string& times) {
    static constexpr std::string_view kDays = "MTWTFSS";
    // Tests positions 0 to 13, for example "07:30(MTWTF--)": digits, ':', digits, '(', seven day
    // letters or dashes, ')'.
    if (times.size() != DeviceLine::kRebootTimesLength || times[2] != ':' || times[5] != '(' ||
        times[13] != ')' || !isDigits(times.substr(0, 2)) || !isDigits(times.substr(3, 2)))
        return false;
    // std::stoi cannot throw here, because both fields were already checked to be two digits.
    if (std::stoi(times.substr(0, 2)) > 23 || std::stoi(times.substr(3, 2)) > 59)
        return false;
    for (std::size_t day = 0; day < kDays.size(); ++day)
        if (times[6 + day] != kDays[day] && times[6 + day] != '-')
            return false;
    return true;
}

std::string yesNoProblem(const std::string& what, const std::string& value) {
    return what + " " + quoted(value) + " is neither Yes nor No; taken as No";
}

// What is wrong with one device line's fields.
std::vector<std::string> deviceProblems(const std::string& value) {
    constexpr std::size_t kFields = 7;
    const std::vector<std::string> fields = split(value, ',');
    // A wrong field count is reported alone; checkDevice relies on that by refusing on the last
    // problem added.
    if (fields.size() != kFields)
        return {"device line has " + std::to_string(fields.size()) +
                " fields, not 7 (name,host,alarm,disk check,path,rebootable,reboot time)"};
    // Gap lines skip the field checks.
    if (DeviceLine(value).isGap())
        return {};
    std::vector<std::string> found;
    const auto add = [&found](Problem problem) {
        if (problem)
            found.push_back(std::move(*problem));
    };
    add(serviceAddressProblem(fields[1]));
    if (fields[2] != "Yes" && fields[2] != "No")
        found.push_back(yesNoProblem("alarm flag", fields[2]));
    add(diskCheckProblem(fields[3]));
    if (fields[5] != "Yes" && fields[5] != "No")
        found.push_back(yesNoProblem("rebootable flag", fields[5]));
    // The reboot time is checked only when the device is rebootable.
    if (fields[5] == "Yes" && !isRebootTime(fields[6]))
        found.push_back("reboot time " + quoted(fields[6]) +
                        " is not hh:mm(MTWTFSS) with - for a day off; no scheduled restart");
    return found;
}

// Any value other than "1" or "0" leaves the option unchanged.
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
    // For example, with a range of 1 to 19, "25" stores 19 and "0" stores 1.
    option = std::clamp(*number, min, max);
    return true;
}

void applyReleaseNotify(const std::string& value, Settings& settings) {
    const std::size_t comma = value.find(',');
    // With no comma, substr takes the whole value, so "1" alone turns the flag on.
    settings.releaseNotify = value.substr(0, comma) == "1";
    // Without a release text the remembered one stays.
    if (comma != std::string::npos)
        settings.knownRelease = value.substr(comma + 1);
}

AudioAlert audioAlertFrom(const std::string& value) {
    // '1' to '4' become the AudioAlert with that number. Anything else is None, which formatted()
    // writes back as NoAudio.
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

// For example, "A\r\nB\r\n" and "A\nB" both give "A" and "B". Empty content gives no lines, and
// run then refuses the header.
std::vector<std::string> linesOf(const std::string& content) {
    std::vector<std::string> lines = split(content, '\n');
    if (!lines.empty() && lines.back().empty())
        lines.pop_back(); // the final line end
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    return lines;
}

bool isBlankLine(const std::string& text) {
    return text.find_first_not_of(" \t") == std::string::npos;
}

// A last line without a line end that cannot be whole: a save or a copy was
// cut short in it.
bool looksCutShort(const std::string& text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos)
        return !isBlankLine(text);
    if (equals + 1 == text.size())
        return true; // a key without a value
    const SettingKey* setting = SettingsKeys::find(std::string_view(text).substr(0, equals));
    return setting != nullptr && setting->kind == SettingKind::Device &&
           split(text.substr(equals + 1), ',').size() < 7;
}

// Reads the lines after the header in order: each problem noted, each value
// applied, the unknown lines kept with their place.
class Reader {
public:
    explicit Reader(SettingsReading& reading) : reading_(reading) {}

    void run(const std::vector<std::string>& lines, bool lastLineEnded) {
        // Any "[Tally Lamp 2." header is accepted. A different first line marks the file
        // NotSettingsFile, which take turns into VersionError.
        if (lines.empty() || !lines.front().starts_with(SettingsFile::kAcceptedHeader)) {
            add(1,
                "the first line is not a settings file header such as " +
                    std::string(SettingsFile::kHeader) + "; the program refuses the file",
                true);
            reading_.outcome = SettingsReading::Outcome::NotSettingsFile;
            refuse(reading_.problems.back());
            return;
        }
        for (std::size_t index = 1; index < lines.size(); ++index) {
            const int line = static_cast<int>(index + 1);
            // This sets the refusal only if none was set before. It neither stops reading nor adds
            // to problems, and the line is still read below.
            if (index + 1 == lines.size() && !lastLineEnded && looksCutShort(lines[index]))
                refuse({line,
                        "the last line has no line end and is not complete; the file seems cut "
                        "short",
                        false});
            // Once reading has stopped, lines are still checked so their problems are told, but
            // nothing more is applied.
            if (reading_.outcome == SettingsReading::Outcome::Read)
                readLine(line, lines[index]);
            else
                checkLine(line, lines[index]); // told, but no longer taken
        }
        checkNamedDevices();
    }

private:
    void add(int line, std::string message, bool stopsReading = false) {
        reading_.problems.push_back({line, std::move(message), stopsReading});
    }

    // Only the first refusal is kept; it is the one reported as the file's refusal.
    void refuse(const SettingsProblem& problem) {
        if (!reading_.refusal)
            reading_.refusal = problem;
    }

    // A kept line is anchored to the last known key line and its occurrence, so formatted() writes
    // it after that entry again.
    void keepForeign(const std::string& text) {
        reading_.foreignLines.push_back({anchor_, occurrence_, text});
    }

    void readLine(int line, const std::string& text) {
        const SettingKey* setting = checkLine(line, text);
        if (setting == nullptr) {
            // A rejected Via or Maintenance line becomes an anchor of its own, at kUnused plus a
            // count. For example, the first two get kUnused+0 and kUnused+1, and the unknown lines
            // after them follow them when written.
            if (const SettingKey* unused = unusedEntryKey(text)) {
                anchor_ = std::string(unused->name);
                occurrence_ = ForeignLine::kUnused + unusedOccurrences_[anchor_]++;
            }
            keepForeign(text);
            return;
        }
        anchor_ = std::string(setting->name);
        // Counts every line of a key, so a non-repeated key that appears twice has a second line
        // at occurrence 1.
        occurrence_ = occurrences_[anchor_]++;
        // The value is everything after the first '=', so "RunFilePar=a=b" sets "a=b".
        if (!apply(*setting, text.substr(text.find('=') + 1))) {
            // The lines after this one (devices among them) are never read.
            reading_.outcome = SettingsReading::Outcome::StoppedEarly;
            reading_.unreadLine = line;
            reading_.unreadText = text;
        }
    }

    // Notes what is wrong with the line; the known key it sets, if any.
    const SettingKey* checkLine(int line, const std::string& text) {
        // Blank lines add no problem; in readLine they are kept as unknown lines at the current
        // anchor.
        if (isBlankLine(text))
            return nullptr;
        const std::size_t equals = text.find('=');
        if (equals == std::string::npos) {
            add(line, "not a Key=value line; ignored");
            return nullptr;
        }
        const std::string name = text.substr(0, equals);
        const SettingKey* setting = SettingsKeys::find(name);
        if (setting == nullptr) {
            add(line, "unknown key " + quoted(name) + "; ignored");
            return nullptr;
        }
        const std::string value = text.substr(equals + 1);
        // A device line is always taken, problems or not; checkDevice only notes them.
        if (setting->kind == SettingKind::Device) {
            checkDevice(line, value);
            return setting;
        }
        if (setting->kind == SettingKind::Via)
            return checkVia(line, value) ? setting : nullptr;
        if (setting->kind == SettingKind::Maintenance)
            return checkMaintenance(line, value) ? setting : nullptr;
        SettingsProblem problem = valueProblem(*setting, value);
        if (!problem.message.empty()) {
            problem.line = line;
            add(line, problem.message, problem.stopsReading);
            // Only Interval and Threshold values that are not numbers stop reading, and this one
            // becomes the refusal if it is the first.
            if (problem.stopsReading)
                refuse(reading_.problems.back());
        }
        return setting;
    }

    void checkDevice(int line, const std::string& value) {
        // Gaps count too. The message is added once, on the first line past capacity.
        if (++deviceLines_ == DeviceList::kCapacity + 1)
            add(line, "more than " + std::to_string(DeviceList::kCapacity) +
                          " devices and gaps: this one and those after it are kept but neither "
                          "shown nor checked");
        const std::vector<std::string> found = deviceProblems(value);
        for (const std::string& message : found)
            add(line, message);
        // With the wrong field count, deviceProblems returned exactly that one message, so
        // problems.back() is it.
        if (split(value, ',').size() != 7)
            refuse(reading_.problems.back()); // the field count comes alone
        const DeviceLine device(value);
        // Gaps and all-space names are not registered, so they count neither as duplicates nor as
        // names other lines can use.
        if (device.isGap() || device.name().find_first_not_of(' ') == std::string::npos)
            return;
        // The map keeps the first line of each name, and a later duplicate is reported against it.
        // Names are compared case-sensitively.
        const auto [first, added] = names_.emplace(device.name(), line);
        if (!added)
            add(line, "device name " + quoted(device.name()) + " is already used on line " +
                          std::to_string(first->second));
    }

    // The key of a route or window line that checkLine did not take.
    static const SettingKey* unusedEntryKey(const std::string& text) {
        const std::size_t equals = text.find('=');
        const SettingKey* setting =
            equals == std::string::npos ? nullptr : SettingsKeys::find(text.substr(0, equals));
        if (setting != nullptr &&
            (setting->kind == SettingKind::Via || setting->kind == SettingKind::Maintenance))
            return setting;
        return nullptr;
    }

    // A route that is malformed, gives a device a second parent or closes a
    // loop is not taken; its line is kept as written.
    bool checkVia(int line, const std::string& value) {
        std::string problem;
        // Each route is checked against the routes taken so far, so a loop is reported on the line
        // that closes it.
        const auto link = DeviceRoutes::parse(value, problem);
        if (link)
            problem = routes_.conflictWith(*link);
        if (!problem.empty()) {
            add(line, problem + "; this Via line is not used");
            return false;
        }
        routes_.add(*link);
        // Both ends are recorded for checkNamedDevices to look up once every line has been seen.
        named_.push_back({line, "Via", link->child});
        named_.push_back({line, "Via", link->parent});
        return true;
    }

    bool checkMaintenance(int line, const std::string& value) {
        std::string problem;
        const auto window = MaintenanceWindow::parse(value, problem);
        if (!window) {
            add(line, problem + "; this line is not used");
            return false;
        }
        named_.push_back({line, "Maintenance", window->device});
        return true;
    }

    // A name no device line has is told where it was written; the line stays.
    void checkNamedDevices() {
        // Runs after all lines, so device lines that come after a Via line, or after reading
        // stopped, still count.
        for (const NamedDevice& named : named_)
            if (!names_.contains(named.name))
                add(named.line, named.key + " names " + quoted(named.name) +
                                    ", which no device line has; it has no effect");
        // A stable sort keeps problems on the same line in the order they were added, and places
        // the named-device problems added last by their lines.
        std::stable_sort(reading_.problems.begin(), reading_.problems.end(),
                         [](const SettingsProblem& left, const SettingsProblem& right) {
                             return left.line < right.line;
                         });
    }

    // False when reading stops at this value.
    bool apply(const SettingKey& setting, const std::string& value) {
        Settings& settings = reading_.settings;
        switch (setting.kind) {
        case SettingKind::Interval:
            // Interval and Threshold are the only cases that can return false and stop reading.
            return readRanged(value, Settings::kIntervalMin, Settings::kIntervalMax,
                              settings.interval);
        case SettingKind::Threshold:
            return readRanged(value, Settings::kThresholdMin, Settings::kThresholdMax,
                              settings.threshold);
        case SettingKind::ReleaseNotify:
            applyReleaseNotify(value, settings);
            break;
        case SettingKind::Flag:
            applyFlag(value, settings.*setting.flag);
            break;
        case SettingKind::Text:
            // Taken verbatim; the line's trailing '\r' was already removed by linesOf.
            settings.*setting.text = value;
            break;
        case SettingKind::AudioAlert:
            settings.audAlert = audioAlertFrom(value);
            break;
        case SettingKind::Password:
            settings.smsPassword = unscramble(value);
            break;
        case SettingKind::SmsConsecutive:
            // A count that does not read as a number keeps the current one.
            readRanged(value, Settings::kSmsConsecutiveMin, Settings::kSmsConsecutiveMax,
                       settings.smsConsec);
            break;
        case SettingKind::Skin:
            reading_.skins.push_back(value);
            break;
        case SettingKind::Orientation:
            applyOrientation(value, settings.orientation);
            break;
        case SettingKind::Device:
            reading_.devices.emplace_back(value);
            break;
        case SettingKind::Via: {
            std::string problem;
            // Dereferencing is sound: readLine calls apply only after checkLine returned this key,
            // which for Via needs checkVia to have parsed the same value.
            settings.via.push_back(*DeviceRoutes::parse(value, problem));
        } break;
        case SettingKind::Maintenance: {
            std::string problem;
            settings.maintenance.push_back(*MaintenanceWindow::parse(value, problem));
        } break;
        }
        return true;
    }

    struct NamedDevice {
        int line;
        std::string key;
        std::string name;
    };

    SettingsReading& reading_;
    std::map<std::string, int> names_; // first line of each device name
    DeviceRoutes routes_;              // the Via lines taken so far
    std::vector<NamedDevice> named_;   // device names the other lines use
    // Device and gap lines seen so far, used for the capacity message.
    std::size_t deviceLines_ = 0;
    std::string anchor_; // the known key read last; "" for the header
    std::size_t occurrence_ = 0;
    std::map<std::string, std::size_t> occurrences_;       // lines of each known key so far
    std::map<std::string, std::size_t> unusedOccurrences_; // its lines not used so far
};

} // namespace

SettingsReading SettingsReader::read(const std::string& content, const Settings& base) {
    SettingsReading reading;
    // Options the file lacks keep the base's values.
    reading.settings = base;
    // Like the device lines, these are the file's alone.
    reading.settings.via.clear();
    reading.settings.maintenance.clear();
    // A file ending without '\n' makes looksCutShort judge its last line.
    const bool lastLineEnded = content.empty() || content.back() == '\n';
    Reader(reading).run(linesOf(content), lastLineEnded);
    return reading;
}

} // namespace tally
