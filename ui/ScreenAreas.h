#pragma once

#include "ui/models/ScreenPlacement.h"

#include <vector>

namespace tally {

// The desktop's screens as they are now, each with its work area.
std::vector<ScreenArea> currentScreenAreas();

} // namespace tally
