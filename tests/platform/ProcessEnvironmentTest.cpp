/*
 * Sets, empties and unsets one variable and checks that ProcessEnvironment::variable gives the
 * value, an empty string or nothing to match.
 */
#include "platform/linux/ProcessEnvironment.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace tally {
namespace {

TEST(ProcessEnvironmentTest, GivesValueOrNothing) {
    const std::string name = "TALLY_ENVIRONMENT_TEST_" + std::to_string(::getpid());
    const struct {
        const char* label;
        std::optional<std::string> value;
    } cases[] = {
        {"text", "a value with spaces=and an equals sign"},
        {"empty", ""},
        {"unset", std::nullopt},
    };
    const ProcessEnvironment environment;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        // An empty value is set, not unset, so the test tells an empty variable apart from an
        // absent one.
        if (testCase.value)
            ::setenv(name.c_str(), testCase.value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
        EXPECT_EQ(environment.variable(name), testCase.value);
    }
    ::unsetenv(name.c_str());
}

} // namespace
} // namespace tally
