/*
 * Turns a tile mark into how the tile is drawn, and sizes the corner badge. of() looks the mark up
 * in a fixed table and falls back to a default Look with no dimming and no badge. badgeRect works
 * from the tile rectangle alone.
 */
#include "ui/models/TileMarkLook.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tally {

namespace {

using Badge = TileMarkLook::Badge;

constexpr std::array<std::pair<TileMark, TileMarkLook::Look>, 4> kLooks = {{
    {TileMark::None, {false, Badge::None}},
    {TileMark::Unreachable, {true, Badge::None}},
    {TileMark::Maintenance, {false, Badge::Clock}},
    {TileMark::Acknowledged, {false, Badge::Check}},
}};

} // namespace

TileMarkLook::Look TileMarkLook::of(TileMark mark) {
    for (const auto& [shown, look] : kLooks)
        if (shown == mark)
            return look;
    return {};
}

PixelRect TileMarkLook::badgeRect(const PixelRect& tile) {
    const int shorter = std::min(tile.width, tile.height);
    // The cap wins over the floor on tiny tiles. A 40×24 tile gives 24*3/8 = 9, which is above 7,
    // so the side is 9. A 6-pixel tile gives max(6-2, 0) = 4, below kLeastBadge.
    const int side = std::min(std::max(kLeastBadge, shorter * 3 / 8), std::max(shorter - 2, 0));
    return {tile.right() - 1 - side, tile.top + 1, side, side};
}

} // namespace tally
