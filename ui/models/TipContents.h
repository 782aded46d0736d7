#pragma once

#include "core/DiskFigures.h"
#include "ui/models/Geometry.h"

#include <string>

namespace tally {

// What the device tip shows of a tile's disk figures, and where its window
// and parts go.
class TipContents {
public:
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

    // The measured texts: the name in the title font; the widest of the
    // others (address, reason, free space, gauge figure) beside it. Line
    // heights are the fonts' own; no reason leaves its row out.
    struct Texts {
        int nameWidth = 0;
        int otherWidth = 0;
        int titleHeight = 0; // the name
        int textHeight = 0;  // the address and the gauge figure
        int smallHeight = 0; // the reason and the free space
        bool reason = false;
    };
    // Widths follow the widest text; rows grow with the fonts, never below
    // what they take at the desktop's default size. Tops are inside the
    // window.
    struct Layout {
        PixelRect window;
        int panelWidth = 0;
        int panelHeight = 0; // from the panel's top, 2 pixels down
        int gaugeWidth = 0;
        int freeTextWidth = 0;
        PixelRect name;
        PixelRect host;
        PixelRect reason; // empty without a reason
        PixelRect gauge;
        PixelRect freeText;
    };
    static constexpr int kPanelTop = 2;
    static constexpr int kLeastReasonRow = 11;
    static constexpr int kTextInset = 8;
    // tile: the tile's place inside the bar; bar: the bar's top-left on the
    // screen; (x, y): the pointer inside the clicked element.
    static Layout layout(const Texts& texts, PixelRect tile, PixelRect bar, int x, int y);

    static std::string freeSpaceText(long double freeBytes);

private:
    std::string name_;
    std::string host_;
    bool known_ = false;
    int gauge_ = 0;
    std::string freeText_ = "UNKNOWN";
};

} // namespace tally
