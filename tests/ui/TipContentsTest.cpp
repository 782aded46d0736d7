/*
 * Checks how TipContents turns one device's disk figures into the tip's texts and gauge, and how
 * its static layout places the rows, panel and window from measured text sizes, two rectangles and
 * two numbers. The first test runs table cases through the accessors; the other two feed fixed
 * sizes to layout and compare widths, heights and positions.
 */
#include "ui/models/TipContents.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

// The gauge shows the used share of the disk. For example, 3 GiB free of 10 GiB gives 70, and 1536
// free of 4096 gives 2560/4096 = 62.5, which is expected as 63. The text moves to the next unit
// only above 1024 of the smaller one and drops the fraction, so 1024 bytes stays in bytes and 1536
// bytes reads as 1 kb.
TEST(TipContentsTest, GaugeAndFreeSpaceText) {
    struct TipCase {
        DiskFigures disk;
        bool known;
        int gauge;
        std::string text;
    };
    // Both unknown cases have zero free. Free larger than total, or both at -1, still counts as
    // known with a full gauge. One used byte in 1048577 is expected as 1, not 0.
    const std::vector<TipCase> cases = {
        {{"Srv", "10.0.0.1", 0, 0}, false, 0, "UNKNOWN"},
        {{"Srv", "10.0.0.1", 5000, 0}, false, 0, "UNKNOWN"},
        {{"Srv", "10.0.0.1", 10737418240, 3221225472}, true, 70, "3 gb free"},
        {{"Srv", "10.0.0.1", 10737418240, 1073741824}, true, 90, "1024 mb free"},
        {{"Srv", "10.0.0.1", 4096, 1536}, true, 63, "1 kb free"},
        {{"Srv", "10.0.0.1", 4096, 1024}, true, 75, "1024 bytes free"},
        {{"Srv", "10.0.0.1", 1000, 500}, true, 50, "500 bytes free"},
        {{"Srv", "10.0.0.1", 1048577, 1048576}, true, 1, "1024 kb free"},
        {{"Srv", "10.0.0.1", 100000000, 9}, true, 100, "9 bytes free"},
        {{"Srv", "10.0.0.1", 0, 77}, true, 100, "77 bytes free"},
        {{"Srv", "10.0.0.1", -1, -1}, true, 100, "0 bytes free"}, // as unreadable
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.disk.totalBytes) + " " + std::to_string(c.disk.freeBytes));
        const TipContents tip(c.disk);
        EXPECT_EQ(tip.name(), "Srv");
        EXPECT_EQ(tip.host(), "10.0.0.1");
        EXPECT_EQ(tip.freeSpaceKnown(), c.known);
        EXPECT_EQ(tip.gaugePercent(), c.gauge);
        EXPECT_EQ(tip.freeSpaceText(), c.text);
    }
}

// The window is 20 pixels wider than the wider of the two text widths, so 90 gives 110 and 60
// gives 80. The panel, gauge and free-text widths all follow from that width less 20.
TEST(TipContentsTest, LayoutFollowsTheWiderTextAndThePointer) {
    struct LayoutCase {
        const char* what;
        int nameWidth, otherWidth;
        int expectedWindowWidth;
    };
    const std::vector<LayoutCase> cases = {
        {"longer name", 90, 50, 110},
        {"longer address", 40, 60, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto layout = TipContents::layout({c.nameWidth, c.otherWidth, 13, 13, 9, false},
                                                {0, 30, 20, 16}, {100, 200, 20, 90}, 7, 4);
        const int w = c.expectedWindowWidth - 20;
        EXPECT_EQ(layout.window.width, c.expectedWindowWidth);
        EXPECT_EQ(layout.window.height, 67);
        EXPECT_EQ(layout.panelWidth, w + 18);
        EXPECT_EQ(layout.gaugeWidth, w + 4);
        EXPECT_EQ(layout.freeTextWidth, w);
        // Top right corner 2 pixels right of and 2 above the pointer (107, 234).
        EXPECT_EQ(layout.window.right(), 107 + 2);
        EXPECT_EQ(layout.window.top, 234 - 2);
    }
}

// Rows follow the fonts' heights: at the default font they are those the
// tip always had; a larger font grows each row, and every row stays inside
// the panel, in order, without overlapping the next.
TEST(TipContentsTest, RowsGrowWithTheFontsAndStayInOrderInsideThePanel) {
    // Adding the reason row moves the gauge down by 11 and grows the window by the same 11. With
    // the larger font the gauge width is again the wider text plus 4, so 90 gives 94.
    struct RowCase {
        const char* what;
        TipContents::Texts texts;
        PixelRect gauge;
        int windowHeight;
    };
    // clang-format off
    const std::vector<RowCase> cases = {
        {"default font",              {40, 60, 13, 13, 9,  false}, {8, 36, 64, 15}, 67},
        {"default font with reason",  {40, 60, 13, 13, 9,  true},  {8, 47, 64, 15}, 78},
        {"14-point font with reason", {70, 90, 22, 22, 17, true},  {8, 73, 94, 24}, 121},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto layout = TipContents::layout(c.texts, {0, 30, 20, 16}, {100, 200, 20, 90}, 7, 4);
        EXPECT_EQ(layout.gauge, c.gauge);
        EXPECT_EQ(layout.window.height, c.windowHeight);
        const PixelRect rows[] = {layout.name, layout.host, layout.reason, layout.gauge,
                                  layout.freeText};
        EXPECT_GT(layout.name.height, c.texts.titleHeight);
        EXPECT_GT(layout.host.height, c.texts.textHeight);
        // Without a reason the reason row is expected no taller than the small font's height; with
        // one it is taller.
        EXPECT_EQ(layout.reason.height > c.texts.smallHeight, c.texts.reason);
        EXPECT_GT(layout.freeText.height, c.texts.smallHeight);
        EXPECT_GE(layout.name.top, TipContents::kPanelTop);
        // Rows are checked in drawing order (name, host, reason, gauge, free text), each starting
        // at or below the previous row's bottom.
        for (std::size_t i = 1; i < std::size(rows); ++i)
            EXPECT_GE(rows[i].top, rows[i - 1].bottom()) << "row " << i;
        EXPECT_LE(layout.freeText.bottom(), TipContents::kPanelTop + layout.panelHeight);
        EXPECT_LE(layout.gauge.right(), layout.window.width - 1);
    }
}

} // namespace
} // namespace tally
