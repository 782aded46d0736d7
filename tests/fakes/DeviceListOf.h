#pragma once

#include "core/DeviceList.h"

#include <initializer_list>

namespace tally::test {

// A device list holding these lines as they are.
inline DeviceList deviceListOf(std::initializer_list<const char*> lines) {
    DeviceList devices;
    for (const char* line : lines)
        devices.append(DeviceLine(line));
    return devices;
}

} // namespace tally::test
