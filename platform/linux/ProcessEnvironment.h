#pragma once

#include "platform/Environment.h"

namespace tally {

// Environment backed by this process's environment variables.
class ProcessEnvironment : public Environment {
public:
    std::optional<std::string> variable(const std::string& name) const override;
};

} // namespace tally
