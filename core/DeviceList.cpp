#include "core/DeviceList.h"

#include <algorithm>

namespace tally {

std::size_t DeviceList::monitoredCount() const {
    return std::min(entries_.size(), kCapacity);
}

std::string DeviceList::checkableIndexList() const {
    std::string list;
    for (std::size_t index = 0; index < monitoredCount(); ++index) {
        if (!entries_[index].isCheckable())
            continue;
        if (!list.empty())
            list += ',';
        list += std::to_string(index);
    }
    return list;
}

} // namespace tally
