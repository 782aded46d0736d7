#pragma once

#include <cstdint>
#include <string>

namespace tally {

// What a disk measurement found for a path: whether it is an existing
// directory, and the total and free bytes of the volume that holds it
// (free = bytes available to this user). Figures that cannot be read are -1.
struct DiskMeasurement {
    bool directoryExists = false;
    std::int64_t totalBytes = 0;
    std::int64_t freeBytes = 0;

    static DiskMeasurement missing() { return {}; }
    static DiskMeasurement unreadable() { return {true, -1, -1}; }
};

class DiskSpace {
public:
    virtual ~DiskSpace() = default;
    virtual DiskMeasurement measure(const std::string& path) = 0;
};

} // namespace tally
