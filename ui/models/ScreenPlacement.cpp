/*
 * Places windows on a desktop described as a list of screens. The distance between two rectangles
 * is the sum of the squared pixel gaps along each axis. nearest picks the screen whose full
 * geometry is closest, and both restored and workAreaAt build on it. A saved window touching any
 * screen is left where it is; otherwise keptInside clamps it into the nearest screen's work area.
 */
#include "ui/models/ScreenPlacement.h"

#include <algorithm>

namespace tally {

namespace {

// How far [aStart, aEnd) is to be moved to share a pixel with [bStart, bEnd);
// 0 when they overlap.
long long gapBetween(int aStart, int aEnd, int bStart, int bEnd) {
    // Spans are half-open: a=[0,10) and b=[10,20) give 10-10+1 = 1 because they only touch, while
    // b=[9,20) gives 0. Widening to long long keeps the subtraction from overflowing int.
    return std::max({0LL, static_cast<long long>(bStart) - aEnd + 1,
                     static_cast<long long>(aStart) - bEnd + 1});
}

int keptBetween(int start, int length, int areaStart, int areaLength) {
    // A window 800 wide at left 1500, in an area starting at 0 that is 1920 wide, gives min(1500,
    // 1120) = 1120. A window 2000 wide gives max(0, -80) = 0.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

} // namespace

long long ScreenPlacement::distanceSquared(PixelRect a, PixelRect b) {
    // A rectangle without size still has a place: count it one pixel wide.
    const long long dx =
        gapBetween(a.left, a.left + std::max(a.width, 1), b.left, b.left + std::max(b.width, 1));
    const long long dy =
        gapBetween(a.top, a.top + std::max(a.height, 1), b.top, b.top + std::max(b.height, 1));
    return dx * dx + dy * dy;
}

const ScreenArea* ScreenPlacement::nearest(PixelRect rect, const std::vector<ScreenArea>& screens) {
    const auto found = std::min_element(
        screens.begin(), screens.end(), [rect](const ScreenArea& a, const ScreenArea& b) {
            return distanceSquared(rect, a.geometry) < distanceSquared(rect, b.geometry);
        });
    return found == screens.end() ? nullptr : &*found;
}

PixelRect ScreenPlacement::restored(PixelRect saved, const std::vector<ScreenArea>& screens) {
    const ScreenArea* screen = nearest(saved, screens);
    if (screen == nullptr || distanceSquared(saved, screen->geometry) == 0)
        return saved;
    return keptInside(saved, screen->workArea);
}

std::optional<PixelRect> ScreenPlacement::workAreaAt(int x, int y,
                                                     const std::vector<ScreenArea>& screens) {
    const ScreenArea* screen = nearest({x, y, 1, 1}, screens);
    if (screen == nullptr)
        return std::nullopt;
    return screen->workArea;
}

PixelRect ScreenPlacement::keptInside(PixelRect window, PixelRect area) {
    window.left = keptBetween(window.left, window.width, area.left, area.width);
    window.top = keptBetween(window.top, window.height, area.top, area.height);
    return window;
}

} // namespace tally
