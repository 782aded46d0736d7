#pragma once

#include "ui/models/Geometry.h"

#include <string>

namespace tally {

// The bar's answer to the mouse: dragging by the left button unless locked,
// snapping to the work area's edges, and deciding whether a release is a
// click that opens a device tip. Coordinates of press and move are those of
// the element under the pointer; (0, 0) as press point means no drag.
class BarPointer {
public:
    enum class Button { Left, Right, Middle };

    void press(Button button, int x, int y, bool locked);

    // A pointer move over any element. bar is the bar's current place on the
    // screen; the returned rectangle is where the bar goes.
    PixelRect move(int x, int y, PixelRect bar, const PixelRect& workArea);

    // Ends any drag. True when the release is a click that opens the tip of a
    // device: left button, no movement since the press, a device list that is
    // not empty, and a tip whose host (as the disk check last wrote it) is
    // longer than one character.
    bool release(Button button, bool deviceListEmpty, const std::string& tipHost);

    bool dragging() const { return pressX_ > 0 && pressY_ > 0; }
    bool moved() const { return moved_; }
    bool snapped() const { return snapped_; }

private:
    void endDrag() { pressX_ = pressY_ = 0; }

    int pressX_ = 0;
    int pressY_ = 0;
    bool moved_ = false;
    bool snapped_ = false;
};

} // namespace tally
