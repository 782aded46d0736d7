#pragma once

namespace tally {

// What a device's tile shows: a gap, no result yet, answered, not answered,
// or low on disk space after the latest disk check.
enum class TileState { Space, Unknown, OK, Dead, Low };

} // namespace tally
