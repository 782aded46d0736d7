#pragma once

#include "core/DiskFigures.h"
#include "core/TileMark.h"
#include "core/TileState.h"

namespace tally {

// The toolbar as the monitor and the alert pass see it: one tile per device
// list entry (by index), and the highlighter that frames the batch being
// checked. A cycle is in progress exactly while the highlighter is shown.
class TileBoard {
public:
    virtual ~TileBoard() = default;
    virtual void setTileState(int device, TileState state) = 0;
    virtual TileState tileState(int device) const = 0;
    // Why a device raises no alert, shown over its state; None clears it.
    virtual void setTileMark(int device, TileMark mark) = 0;
    virtual TileMark tileMark(int device) const = 0;
    // What the device's tip shows of its disk.
    virtual void setDiskFigures(int device, const DiskFigures& figures) = 0;
    virtual DiskFigures diskFigures(int device) const = 0;
    // Frames the tiles from firstDevice to lastDevice (list indexes).
    virtual void showHighlighter(int firstDevice, int lastDevice) = 0;
    virtual void bringHighlighterToFront() = 0;
    virtual void hideHighlighter() = 0;
    virtual bool isChecking() const = 0;
};

} // namespace tally
