#pragma once

#include "core/DeviceList.h"
#include "core/DeviceMarks.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tally::test {

// The marks a cycle would have left for a ", "-joined name list: every
// entry of the device list whose name is one of the list's entries.
inline DeviceMarks marksOf(const DeviceList& devices, const std::string& list) {
    std::vector<std::string> names;
    for (std::size_t start = 0; !list.empty() && start <= list.size();) {
        const std::size_t end = std::min(list.find(", ", start), list.size());
        names.push_back(list.substr(start, end - start));
        start = end + 2;
    }
    DeviceMarks marks;
    for (std::size_t i = 0; i < devices.size(); ++i)
        if (std::find(names.begin(), names.end(), devices.at(i).name()) != names.end())
            marks.mark(i, devices.at(i).name());
    return marks;
}

} // namespace tally::test
