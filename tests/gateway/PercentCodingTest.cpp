/*
 * Checks that percentDecode reads only whole escapes, and compares percentEncode and jsonEscape on
 * the same inputs.
 */
#include "gateway/PercentCoding.h"

#include <gtest/gtest.h>

namespace tally::gateway {
namespace {

TEST(PercentCodingTest, DecodesWholeEscapesAndRefusesBrokenOnes) {
    struct Case {
        std::string text;
        std::optional<std::string> decoded;
    };
    // Hex digits may be either case, and %00 yields a real NUL byte. A lone '%', a short escape or
    // non-hex digits make the whole text nullopt.
    const Case cases[] = {
        {"Tally%20Lamp%0A", "Tally Lamp\n"},
        {"%c3%bc+%2B", "\xC3\xBC+"
                       "+"},   // lower-case hex; "+" is no space
        {"Caf%E9", "Caf\xE9"}, // bytes that are not UTF-8 stay bytes
        {"%00", std::string(1, '\0')},
        {"", ""},
        {"50%", std::nullopt},
        {"%4", std::nullopt},
        {"%zzRouter", std::nullopt},
        {"a%%41", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(percentDecode(c.text), c.decoded);
    }
}

TEST(PercentCodingTest, EncodesAllButUnreservedAndEscapesJsonStrings) {
    struct Case {
        std::string text;
        std::string percent;
        std::string json;
    };
    const Case cases[] = {
        {"a-b._~Z9", "a-b._~Z9", "a-b._~Z9"},
        {"+44 1,&#%/", "%2B44%201%2C%26%23%25%2F", "+44 1,&#%/"},
        {"\"q\" \\ \n\r\t", "%22q%22%20%5C%20%0A%0D%09", R"(\"q\" \\ \n\r\t)"},
        {std::string("\x01x\x1F", 3), "%01x%1F", R"(\u0001x\u001f)"},
        {"B\xC3\xBCro", "B%C3%BCro", "B\xC3\xBCro"},
        {"Caf\xE9", "Caf%E9", "Caf\xEF\xBF\xBD"}, // not UTF-8: a replacement character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(percentEncode(c.text), c.percent);
        EXPECT_EQ(jsonEscape(c.text), c.json);
    }
}

} // namespace
} // namespace tally::gateway
