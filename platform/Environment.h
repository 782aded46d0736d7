#pragma once

#include <optional>
#include <string>

namespace tally {

// Read access to the process environment.
class Environment {
public:
    virtual ~Environment() = default;

    // The variable's value, or nothing when it is not set.
    virtual std::optional<std::string> variable(const std::string& name) const = 0;
};

} // namespace tally
