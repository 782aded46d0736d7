#pragma once

#include "platform/DiskSpace.h"

namespace tally {

// Measures with statvfs: free = f_bavail * f_frsize (what this user may
// use), total = f_blocks * f_frsize. Blocks for as long as the file system
// takes to answer; TimeLimitedDiskSpace puts a bound on that.
class StatvfsDiskSpace : public DiskSpace {
public:
    DiskMeasurement measure(const std::string& path) override;
};

} // namespace tally
