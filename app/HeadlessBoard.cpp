/*
 * Keeps one tile per monitored entry in a vector indexed by device number. build replaces them
 * all, and every setter and getter ignores an index outside it; the getters then give Space, None
 * or empty figures.
 */
#include "app/HeadlessBoard.h"

#include "core/DeviceList.h"

namespace tally {

void HeadlessBoard::build(const DeviceList& devices) {
    tiles_.clear();
    for (std::size_t index = 0; index < devices.monitoredCount(); ++index) {
        const bool gap = devices.at(index).isGap();
        // Braced in Tile's field order: gap, state, disk figures, mark.
        tiles_.push_back({gap, gap ? TileState::Space : TileState::Unknown, {}, TileMark::None});
    }
}

void HeadlessBoard::setTileState(int device, TileState state) {
    // A gap's tile never changes.
    if (valid(device) && !tiles_[static_cast<std::size_t>(device)].gap)
        tiles_[static_cast<std::size_t>(device)].state = state;
}

TileState HeadlessBoard::tileState(int device) const {
    // An index out of range reads as Space, the same as a gap.
    return valid(device) ? tiles_[static_cast<std::size_t>(device)].state : TileState::Space;
}

void HeadlessBoard::setTileMark(int device, TileMark mark) {
    if (valid(device) && !tiles_[static_cast<std::size_t>(device)].gap)
        tiles_[static_cast<std::size_t>(device)].mark = mark;
}

TileMark HeadlessBoard::tileMark(int device) const {
    return valid(device) ? tiles_[static_cast<std::size_t>(device)].mark : TileMark::None;
}

void HeadlessBoard::setDiskFigures(int device, const DiskFigures& figures) {
    // Unlike state and mark, disk figures are stored on a gap's tile too.
    if (valid(device))
        tiles_[static_cast<std::size_t>(device)].disk = figures;
}

DiskFigures HeadlessBoard::diskFigures(int device) const {
    return valid(device) ? tiles_[static_cast<std::size_t>(device)].disk : DiskFigures{};
}

} // namespace tally
