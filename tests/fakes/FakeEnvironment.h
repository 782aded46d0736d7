/*
 * Environment variables come from the test's own map: a listed name gives its value, and any other
 * name gives none.
 */
#pragma once

#include "platform/Environment.h"

#include <map>
#include <string>

namespace tally::test {

class FakeEnvironment : public Environment {
public:
    std::map<std::string, std::string> variables;

    std::optional<std::string> variable(const std::string& name) const override {
        const auto found = variables.find(name);
        // An unlisted name reads as unset, which differs from a name listed with an empty value.
        if (found == variables.end())
            return std::nullopt;
        return found->second;
    }
};

} // namespace tally::test
