#pragma once

#include <cstdint>
#include <string>

namespace tally {

// A device's disk as the last disk check left it on the device's tile: the
// entry it was measured for (its name and host then) and the share's size
// and free bytes, both 0 when the share was not found. A tile not checked
// yet has empty figures.
struct DiskFigures {
    std::string name;
    std::string host;
    std::int64_t totalBytes = 0;
    std::int64_t freeBytes = 0;

    bool operator==(const DiskFigures&) const = default;
};

} // namespace tally
