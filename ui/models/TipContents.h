#pragma once

#include "core/DiskFigures.h"
#include "ui/models/Geometry.h"

#include <string>

namespace tally {

// What the device tip shows of a tile's disk figures, and where its window
// and parts go.
class TipContents {
public:
    static constexpr int kPanelHeight = 63;

    explicit TipContents(const DiskFigures& disk = {});

    const std::string& name() const { return name_; }
    const std::string& host() const { return host_; }
    // Free space is unknown when the free bytes are 0 (as a share that was
    // not found leaves them).
    bool freeSpaceKnown() const { return known_; }
    // The used share of the disk, 0..100.
    int gaugePercent() const { return gauge_; }
    // "UNKNOWN", or "N gb free" / "mb" / "kb" / "bytes" with exclusive bounds.
    const std::string& freeSpaceText() const { return freeText_; }

    // Sizes follow the wider of the two texts.
    struct Layout {
        PixelRect window;
        int panelWidth = 0;
        int gaugeWidth = 0;
        int freeTextWidth = 0;
    };
    // tile: the tile's place inside the bar; bar: the bar's top-left on the
    // screen; (x, y): the pointer inside the clicked element.
    static Layout layout(int nameWidth, int hostWidth, PixelRect tile, PixelRect bar, int x, int y);

    static std::string freeSpaceText(long double freeBytes);

private:
    std::string name_;
    std::string host_;
    bool known_ = false;
    int gauge_ = 0;
    std::string freeText_ = "UNKNOWN";
};

} // namespace tally
