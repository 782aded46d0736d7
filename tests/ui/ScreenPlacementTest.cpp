/*
 * Table tests for ScreenPlacement's geometry. restored pulls a saved bar back onto a screen's work
 * area, workAreaAt finds the work area under a point, and keptInside shifts a rectangle so it lies
 * inside a given area. Rectangles are written as x, y, width, height, and each ScreenArea pairs a
 * full screen with its work area.
 */
#include "ui/models/ScreenPlacement.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

// Two screens side by side; each work area leaves out a 30-pixel panel, the
// left one at the top, the right one at the bottom.
const ScreenArea kLeft{{0, 0, 1280, 1024}, {0, 30, 1280, 994}};
const ScreenArea kRight{{1280, 0, 1920, 1080}, {1280, 0, 1920, 1050}};
const std::vector<ScreenArea> kTwo = {kLeft, kRight};
const std::vector<ScreenArea> kOne = {kLeft};

// Any rectangle that overlaps a screen is left alone, even by a single pixel or only within the
// panel. Otherwise it moves into the nearest work area.
TEST(ScreenPlacementTest, ARestoredBarStaysOnAScreenOrMovesToTheNearest) {
    struct Case {
        const char* what;
        std::vector<ScreenArea> screens;
        PixelRect saved;
        PixelRect expected;
    };
    // Worked numbers: just past the right edge, x becomes 1280 - 40 = 1240. Far down on the left,
    // y becomes 1024 - 300 = 724. Below the right screen, y becomes 1050 - 40 = 1010. An oversized
    // width puts x at the left edge 0, and with no screens the rectangle is returned unchanged.
    const Case cases[] = {
        {"on the left screen", kTwo, {100, 200, 40, 300}, {100, 200, 40, 300}},
        {"across both screens", kTwo, {1260, 200, 40, 300}, {1260, 200, 40, 300}},
        {"one pixel on the screen", kOne, {1279, 500, 40, 300}, {1279, 500, 40, 300}},
        {"in the panel, still on the screen", kOne, {100, 0, 40, 300}, {100, 0, 40, 300}},
        {"on the removed right screen", kOne, {2500, 400, 40, 300}, {1240, 400, 40, 300}},
        {"just past the right edge", kOne, {1280, 400, 40, 300}, {1240, 400, 40, 300}},
        {"below the right screen", kTwo, {2000, 1500, 300, 40}, {2000, 1010, 300, 40}},
        {"above and left of everything", kTwo, {-500, -400, 40, 300}, {0, 30, 40, 300}},
        {"far down on the left", kTwo, {600, 2000, 40, 300}, {600, 724, 40, 300}},
        {"larger than the work area", kOne, {3000, 0, 2000, 300}, {0, 30, 2000, 300}},
        {"no screens at all", {}, {3000, 3000, 40, 300}, {3000, 3000, 40, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ScreenPlacement::restored(c.saved, c.screens), c.expected);
    }
}

TEST(ScreenPlacementTest, ATipIsKeptInsideTheWorkAreaOfTheScreenUnderThePointer) {
    struct Case {
        const char* what;
        int pointerX, pointerY;
        PixelRect tip;
        PixelRect expected;
    };
    // Bottom of the left screen gives 1024 - 67 = 957, and bottom of the right gives 1050 - 67 =
    // 983. For a pointer at x 5000 the right area is used: 1280 + 1920 - 120 = 3080.
    const Case cases[] = {
        {"room enough", 600, 500, {500, 498, 120, 67}, {500, 498, 120, 67}},
        {"vertical bar at the left edge", 16, 500, {-102, 498, 120, 67}, {0, 498, 120, 67}},
        {"under the top panel", 600, 35, {500, 10, 120, 67}, {500, 30, 120, 67}},
        {"at the bottom of the left screen", 600, 1020, {500, 1018, 120, 67}, {500, 957, 120, 67}},
        {"left edge of the right screen", 1290, 500, {1172, 498, 120, 67}, {1280, 498, 120, 67}},
        {"bottom of the right screen", 2000, 1070, {1882, 1068, 120, 67}, {1882, 983, 120, 67}},
        {"pointer between screens", 5000, 500, {4882, 498, 120, 67}, {3080, 498, 120, 67}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto area = ScreenPlacement::workAreaAt(c.pointerX, c.pointerY, kTwo);
        // Even a pointer beside both screens must yield an area, so the nearest work area is used.
        ASSERT_TRUE(area.has_value());
        EXPECT_EQ(ScreenPlacement::keptInside(c.tip, *area), c.expected);
    }
    // An empty screen list yields no work area.
    EXPECT_FALSE(ScreenPlacement::workAreaAt(10, 10, {}).has_value());
}

} // namespace
} // namespace tally
