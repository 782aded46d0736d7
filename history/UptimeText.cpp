/*
 * Formats a device's uptime figures and its last outage as short text lines, with percent doing
 * the rounding that every window shares.
 */
#include "history/UptimeText.h"

#include "history/CalendarTime.h"

#include <cmath>

namespace tally {

namespace {

std::string windowText(const UptimeFigures& figures, const char* name) {
    const auto ratio = figures.ratio();
    return (ratio ? UptimeText::percent(*ratio) + " %" : std::string("-")) + " " + name;
}

} // namespace

std::string UptimeText::percent(double ratio) {
    // Hundredths of a percent, rounded down; the small allowance keeps an
    // exact 99.93 % from printing as 99.92 through binary fractions.
    const auto hundredths = static_cast<long long>(std::floor(ratio * 10'000.0 + 1e-6));
    // Whole percent comes from integer division, then at most two decimal digits with a trailing
    // zero dropped: 9993 hundredths gives "99.93", 9980 gives "99.8", 10000 gives "100".
    std::string text = std::to_string(hundredths / 100);
    const long long fraction = hundredths % 100;
    if (fraction != 0) {
        text += '.';
        text += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0)
            text += static_cast<char>('0' + fraction % 10);
    }
    return text;
}

std::string UptimeText::line(const DeviceUptime& uptime) {
    // A window without checks has no ratio and prints "-" through windowText; the line is empty
    // only when all three windows lack one.
    if (!uptime.day.ratio() && !uptime.week.ratio() && !uptime.month.ratio())
        return {};
    return "up " + windowText(uptime.day, "24 h") + ", " + windowText(uptime.week, "7 d") + ", " +
           windowText(uptime.month, "30 d");
}

std::string UptimeText::lastOutageLine(const DeviceUptime& uptime, std::int64_t now,
                                       int offsetSeconds) {
    if (!uptime.lastOutage)
        return {};
    const OutageRecord& outage = *uptime.lastOutage;
    const std::string since = CalendarTime::minuteText(outage.start, offsetSeconds);
    const std::string reason = outage.reason.empty() ? std::string() : ", " + outage.reason;
    // An open outage has no end, so no duration is shown; a closed one shows its length from start
    // to end.
    if (!outage.end)
        return "down since " + since + reason;
    return "last down " + since + ", " + CalendarTime::durationText(outage.durationSeconds(now)) +
           reason;
}

} // namespace tally
