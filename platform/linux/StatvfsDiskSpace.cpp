#include "platform/linux/StatvfsDiskSpace.h"

#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace tally {

namespace {

std::int64_t bytes(unsigned long long blocks, unsigned long long blockSize) {
    const unsigned long long limit =
        static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    if (blockSize != 0 && blocks > limit / blockSize)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(blocks * blockSize);
}

} // namespace

// The settings' bytes are already in the system's encoding (the locale's,
// as QtText converts), so the path goes to the system as it is.
DiskMeasurement StatvfsDiskSpace::measure(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return DiskMeasurement::missing();
    struct statvfs volume {};
    if (::statvfs(path.c_str(), &volume) != 0)
        return DiskMeasurement::missing(); // gone, or its share cut off
    return {true, bytes(volume.f_blocks, volume.f_frsize), bytes(volume.f_bavail, volume.f_frsize)};
}

} // namespace tally
