/*
 * Builds device-list lines and splits them on "," only when a field is asked for, then answers
 * what the monitor asks of a line: whether it is a gap, whether it is pinged, which low-disk
 * threshold it sets and whether its reboot is due now.
 */
#include "core/DeviceLine.h"

#include "support/IntegerText.h"
#include "support/TextFields.h"
#include "support/TimeText.h"

#include <array>

namespace tally {

namespace {

constexpr const char* kSeparator = ",";
constexpr std::array<char, 7> kWeekdayLetters = {'M', 'T', 'W', 'T', 'F', 'S', 'S'};

const char* yesNo(bool value) {
    return value ? "Yes" : "No";
}

// The number that follows prefix in value, read from at most width characters.
std::optional<std::int64_t> thresholdAfter(const std::string& value, std::string_view prefix,
                                           std::size_t width) {
    // Starts-with test, since rfind from position 0 can only match at the start.
    if (value.rfind(prefix, 0) != 0)
        return std::nullopt;
    // "%>85" gives 85; "%>1234567" reads only "12345".
    return parseInteger(std::string_view(value).substr(prefix.size(), width));
}

} // namespace

// Fields are joined as given with no escaping, so a field holding "," shifts every later field
// when the line is read back.
DeviceLine DeviceLine::encode(const std::string& name, const std::string& host, bool alarmed,
                              const std::string& spaceCheck, const std::string& path,
                              bool rebootable, const std::string& rebootTimes) {
    return DeviceLine(name + kSeparator + host + kSeparator + yesNo(alarmed) + kSeparator +
                      spaceCheck + kSeparator + path + kSeparator + yesNo(rebootable) + kSeparator +
                      rebootTimes);
}

std::string DeviceLine::field(int k) const {
    return extractField(text_, k, kSeparator, true);
}

bool DeviceLine::isGap() const {
    return text_.rfind(" , , ", 0) == 0;
}

// A gap's host field is a single space, so gaps are never pinged.
bool DeviceLine::isCheckable() const {
    return host().size() > 2;
}

std::optional<int> DeviceLine::percentThreshold() const {
    const auto value = thresholdAfter(spaceCheck(), "%>", 5);
    if (!value)
        return std::nullopt;
    return static_cast<int>(*value); // five characters always fit
}

std::optional<std::int64_t> DeviceLine::megabyteThreshold() const {
    return thresholdAfter(spaceCheck(), "mb<", 10);
}

bool DeviceLine::rebootDue(const LocalTime& now) const {
    if (!rebootable())
        return false;
    const std::string times = rebootTimes();
    if (times.size() != kRebootTimesLength || now.isoWeekday < 1 || now.isoWeekday > 7)
        return false;
    const auto day = static_cast<std::size_t>(now.isoWeekday);
    // In "hh:mm(MTWTFSS)" Monday's letter sits at index 6 and Sunday's at 12, hence 5 +
    // isoWeekday; a day counts only when its own letter stands there, any other character means no
    // reboot that day.
    return times.compare(0, 5, hourMinuteText(now)) == 0 &&
           times[5 + day] == kWeekdayLetters[day - 1];
}

} // namespace tally
