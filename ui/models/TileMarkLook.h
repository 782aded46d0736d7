#pragma once

#include "core/TileMark.h"
#include "ui/models/Geometry.h"

namespace tally {

// How a tile shows its mark, by one rule for every skin: a device behind a
// failed one shows the skin's failure picture dimmed; maintenance and
// acknowledgement add a badge drawn over the tile's top-right corner.
class TileMarkLook {
public:
    enum class Badge { None, Clock, Check };

    struct Look {
        bool dimmedFailure = false; // the failure picture at kDimmedOpacity
        Badge badge = Badge::None;
        friend bool operator==(const Look&, const Look&) = default;
    };

    // Dim enough to tell apart from a failure, clear enough to see its kind.
    static constexpr double kDimmedOpacity = 0.35;
    static constexpr int kLeastBadge = 7;

    static Look of(TileMark mark);
    // The badge's square: 3/8 of the tile's shorter side, at least
    // kLeastBadge pixels (never more than the tile), one pixel in from the
    // top-right corner.
    static PixelRect badgeRect(const PixelRect& tile);
};

} // namespace tally
