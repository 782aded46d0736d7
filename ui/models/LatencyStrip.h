#pragma once

#include "monitor/LatencyHistory.h"
#include "ui/models/Geometry.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace tally {

// The strip under the device tip: one bar per kept check of the device's
// host, newest at the right, its height the check's mean round trip against
// a round full scale, and the summary line below. A check whose echoes were
// all lost gets a full-height bar in the failure colour; a check that lost
// only some echoes keeps its bar and gets a short failure mark at the top of
// its column. A host never checked has no strip.
class LatencyStrip {
public:
    static constexpr int kBarWidth = 1;
    static constexpr int kBarPitch = 2;
    static constexpr int kChartWidth = static_cast<int>(LatencyHistory::kChecksKept) * kBarPitch;
    static constexpr int kChartHeight = 24;
    static constexpr int kPartLostMark = 2; // pixels at the top of the column
    static constexpr int kLineHeight = 10;  // the least, at the default font

    enum class Mark { Answered, PartlyLost, Lost };

    struct Bar {
        int left = 0;   // inside the chart
        int height = 0; // from the chart's bottom
        Mark mark = Mark::Answered;
        friend bool operator==(const Bar&, const Bar&) = default;
    };

    // Places inside the tip window, and the window's grown size.
    struct Layout {
        PixelRect panel;
        PixelRect chart;
        PixelRect scaleText;
        PixelRect line;
        PixelSize window;
    };

    struct Rgb {
        int red = 0;
        int green = 0;
        int blue = 0;
        friend bool operator==(const Rgb&, const Rgb&) = default;
    };

    LatencyStrip() = default;
    explicit LatencyStrip(const std::deque<LatencyHistory::Check>& checks);

    bool empty() const { return checks_ == 0; }
    const std::vector<Bar>& bars() const { return bars_; }
    // The round trip a full-height bar stands for.
    std::uint32_t fullScaleMicroseconds() const { return fullScale_; }
    // "50 ms"; empty without checks.
    const std::string& scaleText() const { return scaleText_; }
    // "rtt min/avg/max 0.3/0.4/1.2 ms, loss 2 %"; empty without checks.
    const std::string& line() const { return line_; }
    const LatencyHistory::Summary& summary() const { return summary_; }

    // The tip without the strip is content wide and high; the strip goes
    // below it and widens the window where its chart, scale or line need it.
    // The scale and the line take rows of their font's height
    // (textHeight), never below kLineHeight. Without checks the window keeps
    // its size.
    Layout layout(PixelSize content, int scaleTextWidth, int lineWidth, int textHeight) const;

    // The window grown to size, its top right corner kept where it was (the
    // corner the tip hangs from beside the pointer).
    static PixelRect grown(PixelRect window, PixelSize size);

    // The smallest of 1, 2, 5, 10, 20, 50 ... ms that holds the round trip.
    static std::uint32_t fullScaleFor(std::uint32_t microseconds);
    // At least one pixel for any answered check, at most the chart's height.
    static int barHeight(std::uint32_t microseconds, std::uint32_t fullScale);
    // The colour a skin bitmap signals with: its most colourful pixel; the
    // fallback for a bitmap without a clear colour (grey, missing).
    static Rgb signalColour(const std::vector<Rgb>& pixels, Rgb fallback);

private:
    int checks_ = 0;
    std::vector<Bar> bars_;
    std::uint32_t fullScale_ = 0;
    std::string scaleText_;
    std::string line_;
    LatencyHistory::Summary summary_;
};

} // namespace tally
