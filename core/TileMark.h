#pragma once

namespace tally {

// What a tile shows over its state when the device raises no alert: failed
// behind a failed device, inside a maintenance window, or failed and
// acknowledged by the user.
enum class TileMark { None, Unreachable, Maintenance, Acknowledged };

} // namespace tally
