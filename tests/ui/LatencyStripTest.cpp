/*
 * LatencyStrip turns a history of latency checks into a small bar chart for a tooltip. The chart
 * has one bar per check, a full scale rounded up to a 1-2-5 step in milliseconds, a min/avg/max
 * and loss line, and a layout that grows the tip window to hold it. Each Check pairs the number of
 * echoes sent with the answer times in microseconds, as the tables show. The tests call the
 * helpers fullScaleFor, barHeight, grown and signalColour directly, and check the bars, scale,
 * text and layout of strips built from given checks.
 */
#include "ui/models/LatencyStrip.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tally {
namespace {

using Bar = LatencyStrip::Bar;
using Check = LatencyHistory::Check;
using Mark = LatencyStrip::Mark;

// The chart's last slot, where the newest check goes.
constexpr int kNewest = 118;

// One table row: the checks fed in, with the full scale, bars and summary line the strip must
// produce from them.
struct StripCase {
    const char* what;
    std::deque<Check> checks;
    std::uint32_t fullScale;
    std::vector<Bar> bars;
    std::string line;
};

// A bar's height is its mean echo time as a share of the 24-pixel chart, so 400 µs of 1000 gives
// 9.6, shown as 10. A check with no answers gets a full-height Lost bar, and one with some lost
// gets a PartlyLost bar. In "oldest to the left" the means 21 and 30 ms give a 50 ms scale and
// heights 10 and 14, with bars two pixels apart ending at slot 118. Its line averages all three
// echoes to 24.0 ms, with 3 of 6 lost.
TEST(LatencyStripTest, BarsScaleAndMarksFollowTheChecks) {
    // One row per line.
    // clang-format off
    const std::vector<StripCase> cases = {
        {"never checked",        {},                                           0,     {},                                                                               ""},
        {"mean of the echoes",   {{2, {300, 500}}},                            1000,  {{kNewest, 10, Mark::Answered}},                                                  "rtt min/avg/max 0.3/0.4/0.5 ms, loss 0 %"},
        {"every echo lost",      {{2, {}}},                                    1000,  {{kNewest, 24, Mark::Lost}},                                                      "rtt min/avg/max -/-/- ms, loss 100 %"},
        {"one echo of two lost", {{2, {15000}}},                               20000, {{kNewest, 18, Mark::PartlyLost}},                                                "rtt min/avg/max 15.0/15.0/15.0 ms, loss 50 %"},
        {"oldest to the left",   {{2, {20000, 22000}}, {2, {}}, {2, {30000}}}, 50000, {{114, 10, Mark::Answered}, {116, 24, Mark::Lost}, {kNewest, 14, Mark::PartlyLost}}, "rtt min/avg/max 20.0/24.0/30.0 ms, loss 50 %"},
        {"tiny still shows",     {{2, {10, 10}}},                              1000,  {{kNewest, 1, Mark::Answered}},                                                   "rtt min/avg/max 0.0/0.0/0.0 ms, loss 0 %"},
        {"nothing sent, no bar", {{0, {}}, {2, {2000, 2000}}},                 2000,  {{kNewest, 24, Mark::Answered}},                                                  "rtt min/avg/max 2.0/2.0/2.0 ms, loss 0 %"},
    };
    // clang-format on
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.what);
        const LatencyStrip strip(c.checks);
        // A strip is empty only when it was built from no checks.
        EXPECT_EQ(strip.empty(), c.checks.empty());
        EXPECT_EQ(strip.fullScaleMicroseconds(), c.fullScale);
        // A check that sent nothing draws no bar and adds nothing to the loss, so the "nothing
        // sent" row still has a single bar, at the newest slot.
        EXPECT_EQ(strip.bars(), c.bars);
        EXPECT_EQ(strip.line(), c.line);
    }
}

// Sixty-five checks of 1 to 65 ms with one echo each; the strip keeps only the newest kChecksKept
// of them, and they fill the chart from x 0 to its last slot.
TEST(LatencyStripTest, AFullHistoryFillsTheChartFromItsLeftEdge) {
    std::deque<Check> checks;
    for (std::uint32_t i = 1; i <= LatencyHistory::kChecksKept + 5; ++i)
        checks.push_back({1, {i * 1000}});
    const LatencyStrip strip(checks);
    ASSERT_EQ(strip.bars().size(), LatencyHistory::kChecksKept);
    EXPECT_EQ(strip.bars().front().left, 0);
    // The last bar starts one pitch before the chart's right edge, the same slot as kNewest.
    EXPECT_EQ(strip.bars().back().left, LatencyStrip::kChartWidth - LatencyStrip::kBarPitch);
    // Only the checks shown set the scale: 65 ms, the largest, needs 100.
    EXPECT_EQ(strip.fullScaleMicroseconds(), 100000u);
    EXPECT_EQ(strip.scaleText(), "100 ms");
    // 65 of 100 ms times 24 pixels is 15.6, rounded to 16.
    EXPECT_EQ(strip.bars().back().height, 16); // 65 of 100 ms
}

// The full scale is the smallest 1, 2 or 5 times a power of ten milliseconds, in microseconds,
// that is at least the value, and never below 1 ms. A value already on a step stays there, so 2000
// gives 2000 but 2001 gives 5000. The last row pins the result for a value near the top of the
// 32-bit range.
TEST(LatencyStripTest, FullScaleIsTheNextOneTwoFiveStepInMilliseconds) {
    // One row per line.
    // clang-format off
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> cases = {
        {0, 1000},
        {1, 1000},
        {1000, 1000},
        {1001, 2000},
        {2000, 2000},
        {2001, 5000},
        {5001, 10000},
        {20000, 20000},
        {20001, 50000},
        {999999, 1000000},
        {4000000000u, 1000000000},
    };
    // clang-format on
    for (const auto& [microseconds, fullScale] : cases)
        EXPECT_EQ(LatencyStrip::fullScaleFor(microseconds), fullScale) << microseconds;
}

// Heights are out of the 24-pixel chart, so 10 of 20 ms gives 12. Any nonzero time gives at least
// 1, a time above the full scale is cut to 24, and a zero full scale gives the full 24.
TEST(LatencyStripTest, BarHeightIsTheShareOfTheFullScale) {
    // One row per line.
    // clang-format off
    const std::vector<std::tuple<std::uint32_t, std::uint32_t, int>> cases = {
        {20000, 20000, 24},
        {10000, 20000, 12},
        {1,     20000, 1},  // an answered check is never invisible
        {50000, 20000, 24}, // never above the chart
        {500,   0,     24},
    };
    // clang-format on
    for (const auto& [microseconds, fullScale, height] : cases)
        EXPECT_EQ(LatencyStrip::barHeight(microseconds, fullScale), height)
            << microseconds << " of " << fullScale;
}

// The strip goes below the tip's existing content: a panel from y 67 (the content's height), one
// pixel in from each side, holds the 120 by 24 chart at (8, 71), the scale text 4 pixels right of
// the chart at x 132, and the line at y 98. The window is as wide as the content or as 8 + the
// wider of the line and chart-plus-scale + 12, whichever is larger. That gives 8 + 150 + 12 = 170
// in the first row and 8 + 120 + 4 + 30 + 12 = 174 in the second.
TEST(LatencyStripTest, TheStripGoesBelowTheTipAndWidensItOnlyWhereNeeded) {
    const LatencyStrip strip(std::deque<Check>{{2, {400, 400}}});
    struct LayoutCase {
        const char* what;
        PixelSize content;
        int scaleWidth, lineWidth;
        int textHeight;
        int windowWidth;
        int row; // the scale's and the line's height
    };
    // One row per line.
    // clang-format off
    const std::vector<LayoutCase> cases = {
        {"the line is widest",     {80, 67},  20, 150, 9,  8 + 150 + 12,          10},
        {"chart and scale widest", {80, 67},  30, 100, 9,  8 + 120 + 4 + 30 + 12, 10},
        {"a long name is wider",   {300, 67}, 20, 150, 9,  300,                   10},
        {"a larger font",          {80, 67},  20, 150, 15, 8 + 150 + 12,          16},
    };
    // clang-format on
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        const LatencyStrip::Layout layout =
            strip.layout(c.content, c.scaleWidth, c.lineWidth, c.textHeight);
        // A row taller than 10 pixels pushes the panel and window down by the difference; in these
        // rows the row is one more than the text height, so 15 gives 16 and 6 extra pixels.
        const int grownBy = c.row - 10;
        EXPECT_EQ(layout.window.width, c.windowWidth);
        EXPECT_EQ(layout.panel, (PixelRect{1, 67, c.windowWidth - 2, 44 + grownBy}));
        EXPECT_EQ(layout.chart, (PixelRect{8, 71, 120, 24}));
        EXPECT_EQ(layout.scaleText, (PixelRect{132, 71, c.scaleWidth, c.row}));
        EXPECT_EQ(layout.line, (PixelRect{8, 98, c.lineWidth, c.row}));
        EXPECT_EQ(layout.window.height, 113 + grownBy);
    }
    // A strip with no checks adds nothing, leaving the window at the content's size.
    const LatencyStrip never;
    EXPECT_EQ(never.layout({80, 67}, 20, 150, 9).window, (PixelSize{80, 67}));
}

TEST(LatencyStripTest, AGrownTipKeepsItsTopRightCornerBesideThePointer) {
    // The tip keeps its top and right edge: the right edge 100 + 80 = 180 stays, so the new left
    // is 180 - 170 = 10, and the top stays at 200.
    const PixelRect grown = LatencyStrip::grown({100, 200, 80, 67}, {170, 113});
    EXPECT_EQ(grown, (PixelRect{10, 200, 170, 113}));
}

// The most colourful pixel wins, so green beats the paler green; grey, white and black count as no
// colour, so a bitmap of only those, like an empty one, gives the fallback.
TEST(LatencyStripTest, SkinColourIsTheBitmapsMostColourfulPixel) {
    using Rgb = LatencyStrip::Rgb;
    const Rgb fallback{255, 128, 128};
    const Rgb grey{43, 52, 64};
    const Rgb green{40, 200, 80};
    const Rgb paleGreen{120, 170, 130};
    struct ColourCase {
        const char* what;
        std::vector<Rgb> pixels;
        Rgb expected;
    };
    // One row per line.
    // clang-format off
    const std::vector<ColourCase> cases = {
        {"lamp on a grey body", {grey, paleGreen, green, grey},     green},
        {"grey only",           {grey, {255, 255, 255}, {0, 0, 0}}, fallback},
        {"no bitmap",           {},                                 fallback},
    };
    // clang-format on
    for (const ColourCase& c : cases)
        EXPECT_EQ(LatencyStrip::signalColour(c.pixels, fallback), c.expected) << c.what;
}

} // namespace
} // namespace tally
