/*
 * A mark counts only while the entry still carries the marked name.
 */
#include "core/DeviceMarks.h"

namespace tally {

bool DeviceMarks::marked(std::size_t index, const std::string& name) const {
    const auto found = marks_.find(index);
    return found != marks_.end() && found->second == name;
}

} // namespace tally
