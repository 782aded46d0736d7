/*
 * Gives the local time zone's offset east of UTC, in seconds, at an instant, from localtime_r's
 * tm_gmtoff; 0 if conversion fails.
 */
#include "platform/linux/LocalUtcOffsets.h"

#include <ctime>

namespace tally {

int LocalUtcOffsets::offsetAt(std::int64_t utcTime) const {
    const auto time = static_cast<std::time_t>(utcTime);
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr)
        return 0;
    return static_cast<int>(local.tm_gmtoff);
}

} // namespace tally
