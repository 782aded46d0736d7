/*
 * Turns a disk's byte figures into what the device tip shows, and works out where the tip window
 * and its rows go. The constructor fills the gauge and the free-space text only when free bytes
 * are nonzero; otherwise 0 and "UNKNOWN" remain. layout stacks the rows downward, each starting at
 * the previous row's bottom, so one larger font pushes every later row down. It then sizes the
 * window around the panel and places it beside the pointer.
 */
#include "ui/models/TipContents.h"

#include "support/TextFields.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tally {

namespace {

// A byte count as a measurement may report it; below zero counts as 0.
long double bytesOf(std::int64_t bytes) {
    return bytes < 0 ? 0 : static_cast<long double>(bytes);
}

std::string wholePart(long double value) {
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

} // namespace

TipContents::TipContents(const DiskFigures& disk) : name_(disk.name), host_(disk.host) {
    // Only exactly 0 means unknown. A negative count passes this test, is turned into 0 by
    // bytesOf, and shows as "0 bytes free".
    if (disk.freeBytes == 0)
        return;
    const long double size = bytesOf(disk.totalBytes);
    const long double free = bytesOf(disk.freeBytes);
    known_ = true;
    // A size of 0 with free bytes reported cannot be shared out: show the
    // disk as full rather than dividing by zero.
    const long double freePercent = size > 0 ? std::trunc(free * (100.0L / size)) : 0;
    // The used share is the complement of the truncated free share. Total 200 GiB with 50 GiB free
    // gives freePercent 25 and gauge 75. Free bytes above the total clamp freePercent to 100,
    // giving gauge 0.
    gauge_ = std::clamp(100 - static_cast<int>(std::clamp(freePercent, 0.0L, 100.0L)), 0, 100);
    freeText_ = freeSpaceText(free);
}

std::string TipContents::freeSpaceText(long double freeBytes) {
    constexpr long double kGiB = 1073741824.0L;
    constexpr long double kMiB = 1048576.0L;
    constexpr long double kKiB = 1024.0L;
    // The bounds are exclusive and the whole part is truncated. Exactly 1073741824 bytes is not
    // above kGiB, so it shows "1024 mb free". 1.5 GiB shows "1 gb free".
    if (freeBytes > kGiB)
        return wholePart(freeBytes / kGiB) + " gb free";
    if (freeBytes > kMiB)
        return wholePart(freeBytes / kMiB) + " mb free";
    if (freeBytes > kKiB)
        return wholePart(freeBytes / kKiB) + " kb free";
    return wholePart(freeBytes) + " bytes free";
}

TipContents::Layout TipContents::layout(const Texts& texts, PixelRect tile, PixelRect bar, int x,
                                        int y) {
    // The least rows are those of the default font; a larger font grows them.
    constexpr int kNameTop = 6;
    constexpr int kTitleRow = 14;
    constexpr int kTextRow = 14;
    constexpr int kGaugeGap = 2;
    constexpr int kGaugeHeight = 15;
    constexpr int kFreeRow = 10;
    constexpr int kBelowFree = 4;
    // Every row and the window take their width from the wider of the name and the other texts.
    const int w = std::max(texts.nameWidth, texts.otherWidth);
    Layout result;
    result.panelWidth = w + 18;
    result.gaugeWidth = w + 4;
    result.freeTextWidth = w;
    result.name = {kTextInset, kNameTop, w, std::max(kTitleRow, texts.titleHeight + 1)};
    result.host = {kTextInset, result.name.bottom(), w, std::max(kTextRow, texts.textHeight + 1)};
    // Without a reason, this row has zero height, so the gauge follows the address row after only
    // kGaugeGap.
    const int reasonRow = texts.reason ? std::max(kLeastReasonRow, texts.smallHeight + 2) : 0;
    result.reason = {kTextInset, result.host.bottom(), w + 4, reasonRow};
    result.gauge = {kTextInset, result.reason.bottom() + kGaugeGap, result.gaugeWidth,
                    std::max(kGaugeHeight, texts.textHeight + 2)};
    result.freeText = {kTextInset, result.gauge.bottom(), w,
                       std::max(kFreeRow, texts.smallHeight + 1)};
    result.panelHeight = result.freeText.bottom() + kBelowFree - kPanelTop;
    result.window.width = w + 20;
    result.window.height = kPanelTop + result.panelHeight + 2;
    // The window's top sits 2 pixels above the pointer's screen position: tile, bar and pointer
    // offsets are added.
    result.window.top = tile.top + bar.top + y - 2;
    // The window opens to the left of the pointer. Its right edge lands at the pointer's screen x
    // plus 2. With w = 100, the width is 120.
    result.window.left = tile.left + bar.left + x - result.window.width + 2;
    return result;
}

} // namespace tally
