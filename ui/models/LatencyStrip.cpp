/*
 * Turns a host's check history into bars, a full-scale caption and the summary line, and lays the
 * strip out below the tip's existing content. The constructor works over the newest checks. It
 * picks the full scale from the largest mean round trip among them, then places a bar for each
 * check that sent echoes in its right-aligned slot. layout fits the chart, scale text and line
 * under the content, widening the window where they need it. grown then resizes a window while
 * keeping its top-right corner.
 */
#include "ui/models/LatencyStrip.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tally {

namespace {

// As the tip's own texts: 8 pixels in from the left, 12 to spare on the right
// (its window is 20 wider than its widest text).
constexpr int kLeftInset = 8;
constexpr int kRightInset = 12;
constexpr int kChartTop = 4; // inside the panel
constexpr int kLineGap = 3;
constexpr int kBelowLine = 3;
constexpr int kBelowPanel = 2;
constexpr int kScaleGap = 4;
// Below this spread between a pixel's strongest and weakest channel a skin
// bitmap is taken as grey.
constexpr int kLeastChroma = 60;

std::uint32_t meanOf(const std::vector<std::uint32_t>& microseconds) {
    const std::uint64_t total =
        std::accumulate(microseconds.begin(), microseconds.end(), std::uint64_t{0});
    // Callers pass only non-empty lists. The 64-bit sum keeps many large microsecond values from
    // overflowing before the division.
    return static_cast<std::uint32_t>(total / microseconds.size());
}

int chromaOf(const LatencyStrip::Rgb& pixel) {
    return std::max({pixel.red, pixel.green, pixel.blue}) -
           std::min({pixel.red, pixel.green, pixel.blue});
}

} // namespace

LatencyStrip::LatencyStrip(const std::deque<LatencyHistory::Check>& checks)
    : checks_(static_cast<int>(std::min(checks.size(), LatencyHistory::kChecksKept))),
      summary_(LatencyHistory::summarize(checks)) {
    if (checks_ == 0)
        return;
    line_ = summary_.line();
    // Only the last kChecksKept fit; the history keeps no more anyway.
    const auto first = checks.end() - checks_;
    std::uint32_t largest = 0;
    for (auto check = first; check != checks.end(); ++check)
        if (!check->roundTripsMicroseconds.empty())
            largest = std::max(largest, meanOf(check->roundTripsMicroseconds));
    fullScale_ = fullScaleFor(largest);
    scaleText_ = std::to_string(fullScale_ / 1000) + " ms";
    // Right-aligned: the newest check is always at the chart's right edge.
    int slot = static_cast<int>(LatencyHistory::kChecksKept) - checks_;
    for (auto check = first; check != checks.end(); ++check, ++slot) {
        if (check->echoesSent <= 0)
            continue; // nothing was sent: nothing to show
        // Every bar starts as a full-height Lost bar; only a check with at least one round trip
        // gets a measured height.
        Bar bar{slot * kBarPitch, kChartHeight, Mark::Lost};
        if (!check->roundTripsMicroseconds.empty()) {
            bar.height = barHeight(meanOf(check->roundTripsMicroseconds), fullScale_);
            // Any lost echo among answered ones keeps the measured bar but marks it PartlyLost.
            bar.mark = check->echoesLost() > 0 ? Mark::PartlyLost : Mark::Answered;
        }
        bars_.push_back(bar);
    }
}

LatencyStrip::Layout LatencyStrip::layout(PixelSize content, int scaleTextWidth, int lineWidth,
                                          int textHeight) const {
    Layout result;
    result.window = content;
    if (empty())
        return result;
    // With textHeight 12, row is 13; with a small font, row is still at least kLineHeight.
    const int row = std::max(kLineHeight, textHeight + 1);
    const int panelTop = content.height;
    result.chart = {kLeftInset, panelTop + kChartTop, kChartWidth, kChartHeight};
    result.scaleText = {result.chart.right() + kScaleGap, result.chart.top, scaleTextWidth, row};
    result.line = {kLeftInset, result.chart.bottom() + kLineGap, lineWidth, row};
    // The width covers the scale text's right edge (8 + chart width + 4 + its width) or the
    // line's, whichever is further, plus 12. A wider content keeps its width.
    const int needed = std::max(result.scaleText.right(), result.line.right()) + kRightInset;
    result.window.width = std::max(content.width, needed);
    // The panel is inset 1 pixel on each side and runs from the content's bottom to 3 pixels below
    // the line.
    result.panel = {1, panelTop, result.window.width - 2,
                    result.line.bottom() + kBelowLine - panelTop};
    // With content height H and row 13, the chart spans H+4 to H+28 and the line H+31 to H+44. The
    // panel is 47 high, and the window becomes H+49.
    result.window.height = result.panel.bottom() + kBelowPanel;
    return result;
}

PixelRect LatencyStrip::grown(PixelRect window, PixelSize size) {
    // The new left edge is the old right edge minus the new width, so the window grows leftward.
    return {window.right() - size.width, window.top, size.width, size.height};
}

std::uint32_t LatencyStrip::fullScaleFor(std::uint32_t microseconds) {
    constexpr std::uint32_t kSteps[] = {1, 2, 5};
    // Tries 1, 2 and 5 times each decade from 1 ms upward. For example, 3,000 µs gives 5,000
    // (shown as "5 ms"), exactly 1,000 gives 1,000, and 0 gives 1,000.
    for (std::uint32_t decade = 1000; decade <= 100000000; decade *= 10)
        for (const std::uint32_t step : kSteps)
            if (step * decade >= microseconds)
                return step * decade;
    return 1000000000; // beyond any time-out
}

int LatencyStrip::barHeight(std::uint32_t microseconds, std::uint32_t fullScale) {
    // A zero scale yields a full bar instead of a division by zero.
    if (fullScale == 0)
        return kChartHeight;
    const double share = static_cast<double>(microseconds) / fullScale;
    // For example, 3,000 µs on a 5,000 scale is 0.6 × 24 = 14.4, giving 14 pixels. 10 µs rounds to
    // 0 and is raised to 1.
    return std::clamp(static_cast<int>(std::lround(share * kChartHeight)), 1, kChartHeight);
}

LatencyStrip::Rgb LatencyStrip::signalColour(const std::vector<Rgb>& pixels, Rgb fallback) {
    const auto best =
        std::max_element(pixels.begin(), pixels.end(),
                         [](const Rgb& a, const Rgb& b) { return chromaOf(a) < chromaOf(b); });
    // An empty list returns end and falls back. (200,40,40) has chroma 160 and is chosen, while
    // (120,110,100) has 20 and falls back.
    if (best == pixels.end() || chromaOf(*best) < kLeastChroma)
        return fallback;
    return *best;
}

} // namespace tally
