/*
 * Lays the bar's head, tiles and tail end to end. The constructor passes each size in turn to
 * place with one running extent, and place grows barSize as it goes. highlighterSpan reads the
 * placed tiles and the final barSize.
 */
#include "ui/models/BarLayout.h"

#include <algorithm>

namespace tally {

BarLayout::BarLayout(Orientation orientation, PixelSize head, const std::vector<PixelSize>& tiles,
                     PixelSize tail)
    : orientation_(orientation) {
    int extent = 0;
    head_ = place(head, extent);
    tiles_.reserve(tiles.size());
    for (const PixelSize& tile : tiles)
        tiles_.push_back(place(tile, extent));
    tail_ = place(tail, extent);
}

PixelRect BarLayout::place(PixelSize size, int& extent) {
    const bool vertical = orientation_ == Orientation::Vertical;
    // Example, horizontal: a 10x30 head lands at (0,0) and sets extent 10. A 20x24 tile then lands
    // at (10,0), and the bar grows to 30 wide and 30 high.
    const PixelRect rect{vertical ? 0 : extent, vertical ? extent : 0, size.width, size.height};
    barSize_.width = std::max(barSize_.width, rect.right());
    barSize_.height = std::max(barSize_.height, rect.bottom());
    extent = vertical ? barSize_.height : barSize_.width;
    return rect;
}

PixelRect BarLayout::highlighterSpan(int firstTile, int lastTile) const {
    PixelRect span{0, 0, barSize_.width, barSize_.height};
    if (tiles_.empty())
        return span;
    const int last = static_cast<int>(tiles_.size()) - 1;
    const auto& first = tiles_[static_cast<std::size_t>(std::clamp(firstTile, 0, last))];
    const auto& end = tiles_[static_cast<std::size_t>(std::clamp(lastTile, 0, last))];
    if (orientation_ == Orientation::Horizontal) {
        span.left = first.left - 1;
        span.width = end.right() - first.left + 2;
    } else {
        span.top = first.top - 1;
        span.height = end.bottom() - first.top + 2;
    }
    return span;
}

} // namespace tally
