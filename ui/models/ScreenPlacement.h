#pragma once

#include "ui/models/Geometry.h"

#include <optional>
#include <vector>

namespace tally {

// One screen of the desktop: all of it, and the part windows may use (the
// work area, without panels and docks).
struct ScreenArea {
    PixelRect geometry;
    PixelRect workArea;
};

// Keeping windows where the user can reach them when screens come and go.
class ScreenPlacement {
public:
    // Where a window restored at saved goes: where it was while any part of
    // it lies on a screen, else inside the work area of the nearest screen
    // (a monitor was removed or the desktop shrank). Without screens it stays.
    static PixelRect restored(PixelRect saved, const std::vector<ScreenArea>& screens);

    // The work area of the screen holding the point, else of the nearest
    // screen; nothing without screens.
    static std::optional<PixelRect> workAreaAt(int x, int y,
                                               const std::vector<ScreenArea>& screens);

    // Moved as little as needed to lie inside area. A window larger than the
    // area keeps its left or top edge on the area's.
    static PixelRect keptInside(PixelRect window, PixelRect area);

private:
    static long long distanceSquared(PixelRect a, PixelRect b);
    static const ScreenArea* nearest(PixelRect rect, const std::vector<ScreenArea>& screens);
};

} // namespace tally
