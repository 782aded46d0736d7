#pragma once

#include <cstdint>
#include <string>

namespace tally {

// What a disk measurement found for a path: whether it is an existing
// directory, and the total and free bytes of the volume that holds it
// (free = bytes available to this user). A share that does not answer in
// time, or whose figures cannot be read, is reported as missing: nothing can
// be said about its space, least of all that it is full.
struct DiskMeasurement {
    bool directoryExists = false;
    std::int64_t totalBytes = 0;
    std::int64_t freeBytes = 0;

    static DiskMeasurement missing() { return {}; }
};

class DiskSpace {
public:
    virtual ~DiskSpace() = default;
    virtual DiskMeasurement measure(const std::string& path) = 0;
};

} // namespace tally
