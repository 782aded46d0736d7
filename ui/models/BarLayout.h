#pragma once

#include "core/Settings.h"
#include "ui/models/Geometry.h"

#include <vector>

namespace tally {

// Where the head, the tiles and the tail of the bar lie: end to end along the
// bar's axis, each at its bitmap's natural size, aligned at the top of a
// horizontal bar and at the left of a vertical one.
class BarLayout {
public:
    BarLayout() = default;
    BarLayout(Orientation orientation, PixelSize head, const std::vector<PixelSize>& tiles,
              PixelSize tail);

    const PixelRect& head() const { return head_; }
    const PixelRect& tail() const { return tail_; }
    const std::vector<PixelRect>& tiles() const { return tiles_; }
    // The union of all elements; the bar is its thickest element thick.
    PixelSize barSize() const { return barSize_; }

    // The frame around tiles first..last: one pixel beyond both ends of the
    // span along the axis, the whole thickness across it. Indexes out of range
    // are clamped to the tiles that exist; with no tiles, the whole bar.
    PixelRect highlighterSpan(int firstTile, int lastTile) const;

private:
    PixelRect place(PixelSize size, int& extent);

    Orientation orientation_ = Orientation::Vertical;
    PixelRect head_;
    PixelRect tail_;
    std::vector<PixelRect> tiles_;
    PixelSize barSize_;
};

} // namespace tally
