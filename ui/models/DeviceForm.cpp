/*
 * Sets the unit-dependent free-space limits and spin steps, so a gigabyte figure stays at or below
 * 9,765,624 and its megabyte value still fits.
 */
#include "ui/models/DeviceForm.h"

#include <algorithm>

namespace tally {

std::int64_t DeviceForm::freeSpaceMax(Unit unit) {
    return unit == Unit::Megabytes ? kMegabytesMax : kGigabytesMax;
}

std::int64_t DeviceForm::freeSpaceIn(Unit unit, std::int64_t number) {
    return std::min(number, freeSpaceMax(unit));
}

int DeviceForm::freeSpaceStep(Unit unit) {
    return unit == Unit::Megabytes ? 10 : 1;
}

} // namespace tally
