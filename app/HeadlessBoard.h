#pragma once

#include "core/TileBoard.h"

#include <string>
#include <vector>

namespace tally {

class DeviceList;

// The tiles without a bar: each monitored entry's state and disk figures, kept
// for the alert pass, the report and the metrics.
class HeadlessBoard : public TileBoard {
public:
    // Starts every tile afresh: gaps as Space, the rest Unknown.
    void build(const DeviceList& devices);
    int tileCount() const { return static_cast<int>(tiles_.size()); }

    void setTileState(int device, TileState state) override;
    TileState tileState(int device) const override;
    void setTileMark(int device, TileMark mark) override;
    TileMark tileMark(int device) const override;
    void setDiskFigures(int device, const DiskFigures& figures) override;
    DiskFigures diskFigures(int device) const override;
    void showHighlighter(int, int) override { checking_ = true; }
    void bringHighlighterToFront() override {}
    void hideHighlighter() override { checking_ = false; }
    bool isChecking() const override { return checking_; }

private:
    struct Tile {
        bool gap = false;
        TileState state = TileState::Unknown;
        DiskFigures disk;
        TileMark mark = TileMark::None;
    };

    bool valid(int device) const { return device >= 0 && device < tileCount(); }

    std::vector<Tile> tiles_;
    bool checking_ = false;
};

} // namespace tally
