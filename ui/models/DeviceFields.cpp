/*
 * Converts between a device grid row's text cells and the DeviceForm the device dialog edits.
 * loadFrom parses the cells and the maintenance end kept beside the row into the form. When a cell
 * cannot be read, the field keeps its earlier value. writeInto formats the form back into the same
 * cell layout. momentOf and maintenanceEnd carry the maintenance end as text in
 * MaintenanceWindow's time form.
 */
#include "ui/models/DeviceFields.h"

#include "core/MaintenanceWindow.h"
#include "support/IntegerText.h"
#include "ui/models/TypedTextFilter.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace tally {

namespace {

using DiskCheck = DeviceForm::DiskCheck;
using Unit = DeviceForm::Unit;
using Maintenance = DeviceForm::Maintenance;

constexpr std::string_view kPercentPrefix = "%>";
constexpr std::string_view kFreeSpacePrefix = "mb<";
// Free-space thresholds up to this many megabytes load in megabytes, larger ones in whole
// gigabytes.
constexpr std::int64_t kLargestMegabyteShown = 1024;

bool startsWith(const std::string& text, std::string_view prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Characters first..first+count-1 (counted from 0) of text, or fewer.
std::string_view part(const std::string& text, std::size_t first, std::size_t count) {
    // The guard matters: string_view::substr throws when first is past the end.
    if (first >= text.size())
        return {};
    return std::string_view(text).substr(first, count);
}

// The weekday letters sit in the seven characters before the final ")".
bool dayChecked(const std::string& times, std::size_t day) {
    const std::size_t length = times.size();
    if (length < 8)
        return false;
    // Example: "08:30(" plus seven day characters and ")" is 14 long, so day 0 sits at index 6.
    // Text under 8 characters has no day field.
    return times[length - 8 + day] == DeviceForm::kDayLetters[day];
}

// "mb<" followed by the threshold in megabytes.
std::string freeSpaceText(const DeviceForm& form) {
    const std::int64_t megabytes =
        form.unit == Unit::Megabytes ? form.freeSpace : form.freeSpace * 1024;
    return std::string(kFreeSpacePrefix) + std::to_string(megabytes);
}

// A single character gets a "0" in front.
std::string padded(std::string text) {
    if (text.size() == 1)
        text.insert(text.begin(), '0');
    return text;
}

} // namespace

void DeviceFields::loadFrom(const DeviceGrid::Row& row, const DeviceGrid::Unseen& unseen) {
    form_.name = row[0];
    form_.host = row[1];
    form_.alarmed = row[2] == "Yes";

    const std::string& space = row[3];
    if (space == "None") {
        form_.diskCheck = DiskCheck::None;
    } else if (startsWith(space, kPercentPrefix)) {
        form_.diskCheck = DiskCheck::Percent;
        // At most three characters after "%>" are read, and the value is clamped to
        // 0..kPercentMax. Unreadable text keeps the form's previous percent.
        if (const auto value = parseInteger(part(space, 2, 3)))
            form_.percent =
                static_cast<int>(std::clamp<std::int64_t>(*value, 0, DeviceForm::kPercentMax));
    } else if (startsWith(space, kFreeSpacePrefix)) {
        form_.diskCheck = DiskCheck::FreeSpace;
        // Example: "mb<500" loads as 500 MB and "mb<2048" as 2 GB. "mb<1500" loads as 1 GB, since
        // integer division drops the rest. Negative or unreadable values keep the previous unit
        // and amount.
        if (const auto value = parseInteger(part(space, 3, 10)); value && *value >= 0) {
            const bool small = *value <= kLargestMegabyteShown;
            form_.unit = small ? Unit::Megabytes : Unit::Gigabytes;
            form_.freeSpace = small ? *value : *value / 1024;
        }
    }

    form_.path = row[4];
    form_.rebootable = row[5] == "Yes";

    const std::string& times = row[6];
    const std::size_t colon = times.find(':');
    // "08:30(...)" gives hour "08" and minute "30". With no colon the hour is empty, and the
    // minute runs from the start to "(" or to the end.
    form_.hour = colon == std::string::npos ? std::string() : times.substr(0, colon);
    const std::size_t afterColon = colon == std::string::npos ? 0 : colon + 1;
    const std::size_t bracket = times.find('(', afterColon);
    form_.minute =
        times.substr(afterColon, bracket == std::string::npos ? bracket : bracket - afterColon);
    for (std::size_t day = 0; day < form_.days.size(); ++day)
        form_.days[day] = dayChecked(times, day);

    form_.via = row[DeviceGrid::kViaColumn];
    const auto until = momentOf(unseen.maintenanceEnd);
    // An end that does not parse means no maintenance, and maintenanceUntil keeps its previous
    // value.
    form_.maintenance = until ? Maintenance::Until : Maintenance::None;
    if (until)
        form_.maintenanceUntil = *until;
}

std::string DeviceFields::withoutSurroundingSpaces(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    // Only space characters are trimmed; tabs stay.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void DeviceFields::writeInto(DeviceGrid::Row& row, DeviceGrid::Unseen& unseen,
                             const LocalTime& now) const {
    // Typing cannot put a "," in, but pasting could; it would split the line.
    // Spaces around the name go: a name of spaces alone would read as a gap.
    row[0] = TypedTextFilter::withoutSeparators(withoutSurroundingSpaces(form_.name));
    row[1] = TypedTextFilter::withoutSeparators(form_.host);
    row[2] = form_.alarmed ? "Yes" : "No";
    switch (form_.diskCheck) {
    case DiskCheck::None:
        row[3] = "None";
        break;
    case DiskCheck::Percent:
        row[3] = std::string(kPercentPrefix) + std::to_string(form_.percent);
        break;
    case DiskCheck::FreeSpace:
        row[3] = freeSpaceText(form_);
        break;
    case DiskCheck::Unchosen:
        break;
    }
    row[4] = TypedTextFilter::withoutSeparators(form_.path);
    row[5] = form_.rebootable ? "Yes" : "No";
    // Builds the same hour:minute(days) text that loadFrom reads, with "-" for each unchecked day.
    std::string times = padded(form_.hour) + ":" + padded(form_.minute) + "(";
    for (std::size_t day = 0; day < form_.days.size(); ++day)
        times += form_.days[day] ? DeviceForm::kDayLetters[day] : '-';
    row[6] = times + ")";
    row[DeviceGrid::kViaColumn] = form_.via;
    unseen.maintenanceEnd = maintenanceEnd(now);
}

std::optional<LocalTime> DeviceFields::momentOf(const std::string& text) {
    std::string problem;
    // The text is parsed as the until part of a maintenance line for device "-". Any parse failure
    // gives no moment, and its reason is dropped.
    const auto window = MaintenanceWindow::parse("-,until " + text, problem);
    return window ? std::optional(window->until) : std::nullopt;
}

std::string DeviceFields::maintenanceEnd(const LocalTime& now) const {
    switch (form_.maintenance) {
    case Maintenance::None:
        return {};
    case Maintenance::Period:
        // A period's end is counted from now, so the same form can give a different end when
        // written later.
        return MaintenanceWindow::timeText(MaintenanceChoice::endOf(form_.period, now));
    case Maintenance::Until:
        return MaintenanceWindow::timeText(form_.maintenanceUntil);
    }
    return {};
}

bool DeviceFields::hasName() const {
    // A name of spaces alone counts as missing, matching the trimming in writeInto.
    return form_.name.find_first_not_of(' ') != std::string::npos;
}

} // namespace tally
