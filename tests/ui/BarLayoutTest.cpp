/*
 * Checks BarLayout, which places a head, a run of tiles and a tail end to end along a vertical or
 * horizontal axis and reports each rectangle and the bar's size. It also checks highlighterSpan,
 * which frames a run of tiles. Rectangles are given as left, top, width, height.
 */
#include "ui/models/BarLayout.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

// One layout row: the expected tile and tail rectangles in bar coordinates, and the bar size that
// follows from them.
struct LayoutCase {
    const char* what;
    Orientation orientation;
    std::vector<PixelSize> tiles;
    std::vector<PixelRect> expectedTiles;
    PixelRect expectedTail;
    PixelSize expectedBar;
};

// Head 20x10 (vertical) or 10x20 (horizontal) and a tail of the same size.
TEST(BarLayoutTest, PlacesElementsEndToEndAlongTheAxis) {
    // Across the axis every element sits at 0, and the bar is as thick as its thickest element.
    // Along the axis the sizes add up. Vertical tiles 20x16 and 30x8 give a head at 0–10, tiles at
    // 10 and 26, and a tail at 26+8=34. The bar is then 30 wide and 34+10=44 tall.
    const std::vector<LayoutCase> cases = {
        {"vertical, empty list", Orientation::Vertical, {}, {}, {0, 10, 20, 10}, {20, 20}},
        {"vertical, tiles of equal size",
         Orientation::Vertical,
         {{20, 16}, {20, 16}},
         {{0, 10, 20, 16}, {0, 26, 20, 16}},
         {0, 42, 20, 10},
         {20, 52}},
        {"vertical, a wider tile widens the bar, aligned left",
         Orientation::Vertical,
         {{20, 16}, {30, 8}},
         {{0, 10, 20, 16}, {0, 26, 30, 8}},
         {0, 34, 20, 10},
         {30, 44}},
        {"horizontal, tiles of equal size",
         Orientation::Horizontal,
         {{16, 20}, {16, 20}},
         {{10, 0, 16, 20}, {26, 0, 16, 20}},
         {42, 0, 10, 20},
         {52, 20}},
        {"horizontal, a taller tile, aligned at the top",
         Orientation::Horizontal,
         {{16, 20}, {8, 31}},
         {{10, 0, 16, 20}, {26, 0, 8, 31}},
         {34, 0, 10, 20},
         {44, 31}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PixelSize end =
            c.orientation == Orientation::Vertical ? PixelSize{20, 10} : PixelSize{10, 20};
        const BarLayout layout(c.orientation, end, c.tiles, end);
        // The head starts the bar at the origin in every row.
        EXPECT_EQ(layout.head(), (PixelRect{0, 0, end.width, end.height}));
        EXPECT_EQ(layout.tiles(), c.expectedTiles);
        EXPECT_EQ(layout.tail(), c.expectedTail);
        EXPECT_EQ(layout.barSize(), c.expectedBar);
    }
}

TEST(BarLayoutTest, HighlighterReachesOnePixelBeyondTheBatch) {
    struct SpanCase {
        const char* what;
        Orientation orientation;
        int first;
        int last;
        PixelRect expected;
    };
    // Tiles of 16 and a taller (or wider) 24 at the end of the batch.
    const std::vector<PixelSize> vertical = {{20, 16}, {20, 16}, {20, 24}};
    const std::vector<PixelSize> horizontal = {{16, 20}, {16, 20}, {24, 20}};
    // Along the axis the span runs from one pixel before the first tile to one pixel past the
    // last; across the axis it covers the bar. Vertical tiles sit at 10, 26 and 42. Tiles 0 to 2
    // give top 9 and bottom 42+24+1=67, so the height is 58. A last index of 40 is clamped to tile
    // 2, giving top 41 and height 26.
    const std::vector<SpanCase> cases = {
        {"vertical, one tile", Orientation::Vertical, 1, 1, {0, 25, 20, 18}},
        {"vertical, taller last tile inside", Orientation::Vertical, 0, 2, {0, 9, 20, 58}},
        {"horizontal, one tile", Orientation::Horizontal, 0, 0, {9, 0, 18, 20}},
        {"horizontal, wider last tile inside", Orientation::Horizontal, 1, 2, {25, 0, 42, 20}},
        {"indexes past the end are clamped", Orientation::Vertical, 2, 40, {0, 41, 20, 26}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool v = c.orientation == Orientation::Vertical;
        const PixelSize end = v ? PixelSize{20, 10} : PixelSize{10, 20};
        const BarLayout layout(c.orientation, end, v ? vertical : horizontal, end);
        const PixelRect span = layout.highlighterSpan(c.first, c.last);
        EXPECT_EQ(span, c.expected);
        // The clamped last tile must lie wholly inside the span, even when it is taller or wider
        // than the rest.
        const PixelRect& lastTile = layout.tiles()[static_cast<std::size_t>(
            std::min(c.last, static_cast<int>(layout.tiles().size()) - 1))];
        EXPECT_TRUE(span.left <= lastTile.left && lastTile.right() <= span.right() &&
                    span.top <= lastTile.top && lastTile.bottom() <= span.bottom());
    }
}

TEST(BarLayoutTest, HighlighterOfAnEmptyBarCoversTheBar) {
    const BarLayout layout(Orientation::Vertical, {20, 10}, {}, {20, 10});
    // With no tiles, the span covers the head and tail, which is the whole 20x20 bar.
    EXPECT_EQ(layout.highlighterSpan(0, 0), (PixelRect{0, 0, 20, 20}));
}

} // namespace
} // namespace tally
