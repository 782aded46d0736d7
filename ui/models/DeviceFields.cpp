#include "ui/models/DeviceFields.h"

#include "support/IntegerText.h"
#include "ui/models/TypedTextFilter.h"

#include <algorithm>
#include <string_view>

namespace tally {

namespace {

constexpr std::string_view kPercentPrefix = "%>";
constexpr std::string_view kFreeSpacePrefix = "mb<";
constexpr std::int64_t kLargestMegabyteShown = 1024;

bool startsWith(const std::string& text, std::string_view prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Characters first..first+count-1 (counted from 0) of text, or fewer.
std::string_view part(const std::string& text, std::size_t first, std::size_t count) {
    if (first >= text.size())
        return {};
    return std::string_view(text).substr(first, count);
}

// The weekday letters sit in the seven characters before the final ")".
bool dayChecked(const std::string& times, std::size_t day) {
    const std::size_t length = times.size();
    if (length < 8)
        return false;
    return times[length - 8 + day] == DeviceFields::kDayLetters[day];
}

} // namespace

void DeviceFields::loadFrom(const DeviceGrid::Row& row) {
    name = row[0];
    host = row[1];
    alarmed = row[2] == "Yes";

    const std::string& space = row[3];
    if (space == "None") {
        diskCheck = DiskCheck::None;
    } else if (startsWith(space, kPercentPrefix)) {
        diskCheck = DiskCheck::Percent;
        if (const auto value = parseInteger(part(space, 2, 3)))
            percent = static_cast<int>(std::clamp<std::int64_t>(*value, 0, kPercentMax));
    } else if (startsWith(space, kFreeSpacePrefix)) {
        diskCheck = DiskCheck::FreeSpace;
        if (const auto value = parseInteger(part(space, 3, 10)); value && *value >= 0) {
            const bool small = *value <= kLargestMegabyteShown;
            unit = small ? Unit::Megabytes : Unit::Gigabytes;
            freeSpace = small ? *value : *value / 1024;
        }
    }

    path = row[4];
    rebootable = row[5] == "Yes";

    const std::string& times = row[6];
    const std::size_t colon = times.find(':');
    hour = colon == std::string::npos ? std::string() : times.substr(0, colon);
    const std::size_t afterColon = colon == std::string::npos ? 0 : colon + 1;
    const std::size_t bracket = times.find('(', afterColon);
    minute =
        times.substr(afterColon, bracket == std::string::npos ? bracket : bracket - afterColon);
    for (std::size_t day = 0; day < days.size(); ++day)
        days[day] = dayChecked(times, day);
}

void DeviceFields::writeInto(DeviceGrid::Row& row) const {
    // Typing cannot put a "," in, but pasting could; it would split the line.
    row[0] = TypedTextFilter::withoutSeparators(name);
    row[1] = TypedTextFilter::withoutSeparators(host);
    row[2] = alarmed ? "Yes" : "No";
    switch (diskCheck) {
    case DiskCheck::None:
        row[3] = "None";
        break;
    case DiskCheck::Percent:
        row[3] = std::string(kPercentPrefix) + std::to_string(percent);
        break;
    case DiskCheck::FreeSpace:
        row[3] = freeSpaceText();
        break;
    case DiskCheck::Unchosen:
        break;
    }
    row[4] = TypedTextFilter::withoutSeparators(path);
    row[5] = rebootable ? "Yes" : "No";
    std::string times = padded(hour) + ":" + padded(minute) + "(";
    for (std::size_t day = 0; day < days.size(); ++day)
        times += days[day] ? kDayLetters[day] : '-';
    row[6] = times + ")";
}

std::string DeviceFields::freeSpaceText() const {
    const std::int64_t megabytes = unit == Unit::Megabytes ? freeSpace : freeSpace * 1024;
    return std::string(kFreeSpacePrefix) + std::to_string(megabytes);
}

void DeviceFields::setUnit(Unit newUnit) {
    unit = newUnit;
    freeSpace = std::min(freeSpace, freeSpaceMax());
}

std::int64_t DeviceFields::freeSpaceMax() const {
    return unit == Unit::Megabytes ? kMegabytesMax : kGigabytesMax;
}

std::string DeviceFields::padded(std::string text) {
    if (text.size() == 1)
        text.insert(text.begin(), '0');
    return text;
}

} // namespace tally
