#include "platform/linux/SystemClock.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace tally {

namespace {

// struct tm counts weekdays from Sunday = 0.
int isoWeekdayOf(const std::tm& parts) {
    return parts.tm_wday == 0 ? 7 : parts.tm_wday;
}

} // namespace

LocalTime SystemClock::localNow() const {
    // Not std::time: it may read a coarse clock lagging the system clock by a
    // tick, which would put this a second behind other timestamps near a
    // second boundary.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    // localtime_r need not look at the time zone again; tzset picks up a zone
    // change made while the program runs.
    tzset();
    std::tm parts{};
    localtime_r(&now, &parts);

    LocalTime local;
    local.year = parts.tm_year + 1900;
    local.month = parts.tm_mon + 1;
    local.day = parts.tm_mday;
    local.hour = parts.tm_hour;
    local.minute = parts.tm_min;
    local.second = std::min(parts.tm_sec, 59); // a leap second shows as 60
    local.isoWeekday = isoWeekdayOf(parts);
    local.utcOffsetSeconds = static_cast<int>(parts.tm_gmtoff);
    return local;
}

std::uint64_t SystemClock::monotonicMs() const {
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
    return static_cast<std::uint64_t>(ms);
}

} // namespace tally
