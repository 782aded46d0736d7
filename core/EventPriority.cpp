#include "core/EventPriority.h"

namespace tally {

std::string EventPriority::prefixed(int priority, std::string_view message) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict)
    // about "<" + std::string&&.
    std::string line("<");
    line += std::to_string(priority);
    line += '>';
    line += message;
    return line;
}

} // namespace tally
