/*
 * Reads this process's own environment: an unset variable gives nullopt, a set but empty one an
 * empty string.
 */
#include "platform/linux/ProcessEnvironment.h"

#include <cstdlib>

namespace tally {

std::optional<std::string> ProcessEnvironment::variable(const std::string& name) const {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

} // namespace tally
