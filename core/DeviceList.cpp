#include "core/DeviceList.h"

#include <algorithm>

namespace tally {

std::size_t DeviceList::monitoredCount() const {
    return std::min(entries_.size(), kCapacity);
}

std::vector<int> DeviceList::checkableIndexes() const {
    std::vector<int> indexes;
    for (std::size_t index = 0; index < monitoredCount(); ++index) {
        if (entries_[index].isCheckable())
            indexes.push_back(static_cast<int>(index));
    }
    return indexes;
}

} // namespace tally
