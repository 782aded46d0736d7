/*
 * Turns mouse events into bar moves. press stores the left-button press point. Each move shifts
 * the bar by the pointer's offset from that point and may snap it to a work-area edge. release
 * ends the drag and reports whether it was a click. A snap ends the drag at once, and snapped_
 * blocks another snap until the bar is more than 10 pixels inside every edge.
 */
#include "ui/models/BarPointer.h"

namespace tally {

void BarPointer::press(Button button, int x, int y, bool locked) {
    if (button != Button::Left || locked)
        return;
    pressX_ = x;
    pressY_ = y;
}

PixelRect BarPointer::move(int x, int y, PixelRect bar, const PixelRect& workArea) {
    const int w = bar.width;
    const int h = bar.height;
    if (dragging()) {
        bar.left += x - pressX_;
        bar.top += y - pressY_;
        if (x != pressX_ || y != pressY_)
            moved_ = true;
        // The left edge is compared with 10 itself, the top with the work
        // area's top plus 10: both as the bar has always snapped.
        const bool nearRight = workArea.width - w - 10 < bar.left;
        // Example: with a work area 1000 wide and a bar 50 wide, the right snap comes once left
        // passes 940 and puts the bar at workArea.left + 950.
        if ((nearRight || bar.left < 10) && !snapped_) {
            bar.left = nearRight ? workArea.left + workArea.width - w : workArea.left;
            endDrag();
            snapped_ = true;
        }
        const bool nearBottom = workArea.height - h - 10 < bar.top;
        if ((nearBottom || bar.top < workArea.top + 10) && !snapped_) {
            bar.top = nearBottom ? workArea.top + workArea.height - h : workArea.top;
            endDrag();
            snapped_ = true;
        }
    }
    if (bar.left < workArea.width - w - 10 && bar.left > workArea.left + 10 &&
        bar.top < workArea.height - h - 10 && bar.top > workArea.top + 10)
        snapped_ = false;
    return bar;
}

bool BarPointer::release(Button button, bool deviceListEmpty, const std::string& tipHost) {
    const bool click = !deviceListEmpty && !moved_ && button == Button::Left && tipHost.size() > 1;
    endDrag();
    moved_ = false;
    return click;
}

} // namespace tally
