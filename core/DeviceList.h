#pragma once

#include "core/DeviceLine.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tally {

// The ordered list of devices and gaps; an entry's index is its identity
// (tile, batch position, report row).
//
// Capacity: the toolbar has room for 999 entries. The list itself keeps every
// entry it is given, so a hand-edited settings file with more lines loses
// nothing when it is saved again; only the first 999 entries are shown and
// checked (monitoredCount), and the editor refuses to add beyond them
// (isFull).
class DeviceList {
public:
    static constexpr std::size_t kCapacity = 999;

    const std::vector<DeviceLine>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const DeviceLine& at(std::size_t index) const { return entries_.at(index); }

    // Entries that get a tile and are checked.
    std::size_t monitoredCount() const;
    bool isFull() const { return entries_.size() >= kCapacity; }

    void clear();
    void append(DeviceLine line);
    void replaceAll(std::vector<DeviceLine> entries);

    // Indexes, ascending, of the monitored entries whose host is longer than
    // two characters. Worked out once per change of the list: the check
    // cycle asks at every batch, and each answer means reading every line.
    const std::vector<int>& checkableIndexes() const;

private:
    std::vector<DeviceLine> entries_;
    mutable std::vector<int> checkable_;
    mutable bool checkableKnown_ = false;
};

} // namespace tally
