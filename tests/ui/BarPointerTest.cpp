/*
 * Checks BarPointer, which turns press, move and release on the bar into a new bar rectangle, a
 * snap to the work area's edges, or a choice to open the device tip. press records the button,
 * point and lock. move takes the pointer point, the bar's current rectangle and the work area, and
 * returns where the bar goes. release says whether the tip opens. The snapped mark outlasts a new
 * press.
 */
#include "ui/models/BarPointer.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

using Button = BarPointer::Button;

// A work area of 1000 x 800 at the screen's top left and a 20 x 100 bar.
const PixelRect kWork{0, 0, 1000, 800};
// The bar sits far from every edge, so plain drags do not snap.
const PixelRect kBar{500, 400, 20, 100};

TEST(BarPointerTest, DragAndSnapDecisions) {
    struct DragCase {
        const char* what;
        Button button;
        bool locked;
        int pressX, pressY, moveX, moveY;
        PixelRect start;
        PixelRect expected;
        bool snapped;
        bool dragging;
    };
    // move shifts the bar by the pointer's offset from the press point: press (5,5) then move
    // (8,2) gives 500+3, 400-3. Snap rows end up to 9 pixels from an edge; for example 966+5
    // leaves the right edge at 991, 9 short of 1000, so the bar goes flush to 980. A snap ends the
    // drag, and a press on column 0 starts none.
    const std::vector<DragCase> cases = {
        {"left drag moves the bar",
         Button::Left,
         false,
         5,
         5,
         8,
         2,
         kBar,
         {503, 397, 20, 100},
         false,
         true},
        {"locked bar does not move", Button::Left, true, 5, 5, 8, 2, kBar, kBar, false, false},
        {"right button does not drag", Button::Right, false, 5, 5, 8, 2, kBar, kBar, false, false},
        {"press on the first pixel column starts no drag", Button::Left, false, 0, 5, 8, 2, kBar,
         kBar, false, false},
        {"within 10 of the left edge snaps flush left",
         Button::Left,
         false,
         5,
         5,
         3,
         5,
         {11, 400, 20, 100},
         {0, 400, 20, 100},
         true,
         false},
        {"within 10 of the right edge snaps flush right",
         Button::Left,
         false,
         5,
         5,
         10,
         5,
         {966, 400, 20, 100},
         {980, 400, 20, 100},
         true,
         false},
        {"within 10 of the top snaps flush top",
         Button::Left,
         false,
         5,
         5,
         5,
         1,
         {500, 12, 20, 100},
         {500, 0, 20, 100},
         true,
         false},
        {"within 10 of the bottom snaps flush bottom",
         Button::Left,
         false,
         5,
         5,
         5,
         9,
         {500, 687, 20, 100},
         {500, 700, 20, 100},
         true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BarPointer pointer;
        pointer.press(c.button, c.pressX, c.pressY, c.locked);
        const PixelRect moved = pointer.move(c.moveX, c.moveY, c.start, kWork);
        EXPECT_EQ(moved, c.expected);
        EXPECT_EQ(pointer.snapped(), c.snapped);
        EXPECT_EQ(pointer.dragging(), c.dragging);
    }
}

TEST(BarPointerTest, NoSecondSnapUntilClearOfAllEdges) {
    BarPointer pointer;
    pointer.press(Button::Left, 5, 5, false);
    PixelRect bar = pointer.move(2, 5, {12, 400, 20, 100}, kWork);
    ASSERT_EQ(bar.left, 0);
    // Pulled away but still within 10 pixels: moves, does not snap again.
    pointer.press(Button::Left, 5, 5, false);
    // Offsets count from this new press, so (12,5) moves the snapped bar 7 right. That is still
    // within 10 of the left edge, so it moves without snapping, and the mark stays.
    bar = pointer.move(12, 5, bar, kWork);
    EXPECT_EQ(bar.left, 7);
    EXPECT_TRUE(pointer.snapped());
    // Clear of every edge: the snapped mark goes, and the next approach snaps.
    bar = pointer.move(25, 5, bar, kWork);
    // The offset is now 20 from the press, applied to the passed bar: 7+20=27, clear of every
    // edge, which clears the mark.
    EXPECT_EQ(bar.left, 27);
    EXPECT_FALSE(pointer.snapped());
    // An offset of -18 brings the bar to 9, within 10 again, so it snaps once more.
    bar = pointer.move(-13, 5, bar, kWork);
    EXPECT_EQ(bar.left, 0);
    EXPECT_TRUE(pointer.snapped());
}

TEST(BarPointerTest, TopEdgeCountsFromTheWorkAreaTop) {
    const PixelRect work{0, 30, 1000, 800};
    BarPointer pointer;
    pointer.press(Button::Left, 5, 5, false);
    // A shift up of 4 puts the top at 36, which is 6 below the work area's top of 30, so the bar
    // snaps to 30, not 0.
    const PixelRect bar = pointer.move(5, 1, {500, 40, 20, 100}, work);
    EXPECT_EQ(bar.top, 30);
}

TEST(BarPointerTest, ClickDecisions) {
    struct ClickCase {
        const char* what;
        Button button;
        bool moveFirst;
        bool listEmpty;
        bool locked;
        std::string tipHost;
        bool opensTip;
    };
    const std::string tip = "10.0.0.1";
    // Only a still left click on a non-empty list with a host of more than one character opens the
    // tip. A gap tile's " ", a missing check's "" and "x" open nothing. The lock stops dragging
    // but not the tip.
    const std::vector<ClickCase> cases = {
        {"still left click opens the tip", Button::Left, false, false, false, tip, true},
        {"locked bar still opens the tip", Button::Left, false, false, true, tip, true},
        {"moved between press and release", Button::Left, true, false, false, tip, false},
        {"right button", Button::Right, false, false, false, tip, false},
        {"empty device list", Button::Left, false, true, false, tip, false},
        {"gap tile", Button::Left, false, false, false, " ", false},
        {"no disk check yet", Button::Left, false, false, false, "", false},
        {"one-character host", Button::Left, false, false, false, "x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BarPointer pointer;
        pointer.press(c.button, 5, 5, c.locked);
        if (c.moveFirst)
            pointer.move(9, 5, kBar, kWork);
        EXPECT_EQ(pointer.release(c.button, c.listEmpty, c.tipHost), c.opensTip);
        EXPECT_FALSE(pointer.dragging());
        // Every release, whatever it decides, ends dragging and clears the moved mark.
        EXPECT_FALSE(pointer.moved());
    }
}

} // namespace
} // namespace tally
