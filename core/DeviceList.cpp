/*
 * Keeps the entries with a lazily built list of checkable indexes, which every change to the
 * entries marks stale.
 */
#include "core/DeviceList.h"

#include <algorithm>

namespace tally {

std::size_t DeviceList::monitoredCount() const {
    return std::min(entries_.size(), kCapacity);
}

void DeviceList::clear() {
    entries_.clear();
    checkableKnown_ = false;
}

void DeviceList::append(DeviceLine line) {
    entries_.push_back(std::move(line));
    checkableKnown_ = false;
}

void DeviceList::replaceAll(std::vector<DeviceLine> entries) {
    entries_ = std::move(entries);
    checkableKnown_ = false;
}

const std::vector<int>& DeviceList::checkableIndexes() const {
    if (checkableKnown_)
        return checkable_;
    checkable_.clear();
    // Scans only the first kCapacity entries; the returned reference reflects the next rebuild
    // after a change.
    for (std::size_t index = 0; index < monitoredCount(); ++index) {
        if (entries_[index].isCheckable())
            checkable_.push_back(static_cast<int>(index));
    }
    checkableKnown_ = true;
    return checkable_;
}

} // namespace tally
