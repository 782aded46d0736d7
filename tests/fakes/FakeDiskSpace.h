#pragma once

#include "platform/DiskSpace.h"

#include <map>
#include <string>
#include <vector>

namespace tally::test {

// Disk figures by path; paths not listed do not exist.
class FakeDiskSpace : public DiskSpace {
public:
    std::map<std::string, DiskMeasurement> volumes;
    std::vector<std::string> measured;

    DiskMeasurement measure(const std::string& path) override {
        measured.push_back(path);
        const auto found = volumes.find(path);
        return found == volumes.end() ? DiskMeasurement::missing() : found->second;
    }
};

} // namespace tally::test
