/*
 * Checks the two text-to-integer readers against tables of inputs and results, where an empty
 * optional means the text was refused. parseInteger takes at most one sign followed by decimal
 * digits only, and it must reach both ends of the 64-bit range exactly; parseInteger32 follows the
 * same rules with 32-bit bounds.
 */
#include "support/IntegerText.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace tally::test {
namespace {

constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();

struct ParseCase {
    std::string text;
    std::optional<std::int64_t> expected;
};

TEST(IntegerTextTest, ParseIntegerAcceptsSignedDigitsOnly) {
    // Leading zeros do not count toward the length, so the padded maximum still parses. Values one
    // past either bound, and 2^64, must be refused rather than wrapped. A blank, a second sign, a
    // letter, a point or a comma anywhere rejects the whole text.
    const std::vector<ParseCase> cases = {
        {"0", 0},
        {"42", 42},
        {"+42", 42}, // a sign the standard reader refuses
        {"+0", 0},
        {"-42", -42},
        {"-0", 0},
        {"007", 7},
        {"9223372036854775807", kMax64},
        {"-9223372036854775808", kMin64},
        {"00009223372036854775807", kMax64},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"18446744073709551616", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"-+1", std::nullopt},
        {"++1", std::nullopt},
        {"--1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1a", std::nullopt},
        {"0x10", std::nullopt},
        {"1.0", std::nullopt},
        {"1,000", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseInteger(c.text), c.expected) << '"' << c.text << '"';
}

struct Parse32Case {
    std::string text;
    std::optional<std::int32_t> expected;
};

TEST(IntegerTextTest, ParseInteger32KeepsTo32BitRange) {
    // Texts that fit 64 bits but not 32, such as 2147483648 and 4294967296, must be refused here
    // as well.
    const std::vector<Parse32Case> cases = {
        {"2147483647", std::numeric_limits<std::int32_t>::max()},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"+15", 15},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"4294967296", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"12x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseInteger32(c.text), c.expected) << '"' << c.text << '"';
}

} // namespace
} // namespace tally::test
