#include "core/SettingsCheck.h"

#include "core/DeviceLine.h"
#include "core/DeviceList.h"
#include "core/ServiceAddress.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "core/SettingsKeys.h"
#include "support/AsciiCase.h"
#include "support/IntegerText.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <optional>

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
    return {};
}

Problem oneOf(const SettingKey& setting, const std::string& value,
              std::initializer_list<std::string_view> accepted, const std::string& outcome) {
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
    case SettingKind::Device: // checked on its own
        return {};
    }
    return {};
}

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
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A host field naming a service is checked by the same parser the checker
// uses. Any other "://" would be pinged as a name that does not resolve.
Problem serviceAddressProblem(const std::string& host) {
    const ServiceAddress address = parseServiceAddress(host);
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
    if (check.empty() || check == "None" || check == " ")
        return std::nullopt;
    const bool percent = check.starts_with("%>");
    const bool megabytes = check.starts_with("mb<");
    const std::string number = check.substr(percent ? 2 : 3);
    if (percent && isDigits(number) && number.size() <= 3 && *parseInteger(number) <= 100)
        return std::nullopt;
    if (megabytes && isDigits(number) && number.size() <= 10)
        return std::nullopt;
    return "disk check " + quoted(check) +
           " is not None, mb<N (megabytes free) or %>N (0 to 100 per cent used); no disk check "
           "is made";
}

// "hh:mm(MTWTFSS)" with a dash for a day off.
bool isRebootTime(const std::string& times) {
    static constexpr std::string_view kDays = "MTWTFSS";
    if (times.size() != DeviceLine::kRebootTimesLength || times[2] != ':' || times[5] != '(' ||
        times[13] != ')' || !isDigits(times.substr(0, 2)) || !isDigits(times.substr(3, 2)))
        return false;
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
    if (fields.size() != kFields)
        return {"device line has " + std::to_string(fields.size()) +
                " fields, not 7 (name,host,alarm,disk check,path,rebootable,reboot time)"};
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
    if (fields[5] == "Yes" && !isRebootTime(fields[6]))
        found.push_back("reboot time " + quoted(fields[6]) +
                        " is not hh:mm(MTWTFSS) with - for a day off; no scheduled restart");
    return found;
}

class Checker {
public:
    std::vector<SettingsProblem> run(const std::vector<std::string>& lines) {
        if (lines.empty() || !lines.front().starts_with(SettingsFile::kAcceptedHeader)) {
            add(1,
                "the first line is not a settings file header such as " +
                    std::string(SettingsFile::kHeader) + "; the program refuses the file",
                true);
            return problems_;
        }
        for (std::size_t index = 1; index < lines.size(); ++index)
            checkLine(static_cast<int>(index + 1), lines[index]);
        return problems_;
    }

private:
    void add(int line, std::string message, bool stopsReading = false) {
        problems_.push_back({line, std::move(message), stopsReading});
    }

    void checkLine(int line, const std::string& text) {
        if (text.find_first_not_of(" \t") == std::string::npos)
            return; // blank
        const std::size_t equals = text.find('=');
        if (equals == std::string::npos) {
            add(line, "not a Key=value line; ignored");
            return;
        }
        const std::string name = text.substr(0, equals);
        const SettingKey* setting = SettingsKeys::find(name);
        if (setting == nullptr) {
            add(line, "unknown key " + quoted(name) + "; ignored");
            return;
        }
        const std::string value = text.substr(equals + 1);
        if (setting->kind == SettingKind::Device) {
            checkDevice(line, value);
            return;
        }
        SettingsProblem problem = valueProblem(*setting, value);
        if (!problem.message.empty())
            add(line, std::move(problem.message), problem.stopsReading);
    }

    void checkDevice(int line, const std::string& value) {
        if (++devices_ == DeviceList::kCapacity + 1)
            add(line, "more than " + std::to_string(DeviceList::kCapacity) +
                          " devices and gaps: this one and those after it are kept but neither "
                          "shown nor checked");
        for (std::string& message : deviceProblems(value))
            add(line, std::move(message));
        const DeviceLine device(value);
        if (device.isGap() || device.name().find_first_not_of(' ') == std::string::npos)
            return;
        const auto [first, added] = names_.emplace(device.name(), line);
        if (!added)
            add(line, "device name " + quoted(device.name()) + " is already used on line " +
                          std::to_string(first->second));
    }

    std::vector<SettingsProblem> problems_;
    std::map<std::string, int> names_; // first line of each device name
    std::size_t devices_ = 0;
};

std::vector<std::string> linesOf(const std::string& content) {
    std::vector<std::string> lines = split(content, '\n');
    if (!lines.empty() && lines.back().empty())
        lines.pop_back(); // the final line end
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    return lines;
}

} // namespace

std::vector<SettingsProblem> SettingsCheck::problems(const std::string& content) {
    return Checker().run(linesOf(content));
}

std::string SettingsCheck::report(const std::string& file, const SettingsProblem& problem) {
    return file + ":" + std::to_string(problem.line) + ": " + problem.message;
}

bool SettingsCheck::readsCompletely(const std::vector<SettingsProblem>& problems) {
    return std::none_of(problems.begin(), problems.end(),
                        [](const SettingsProblem& problem) { return problem.stopsReading; });
}

} // namespace tally
