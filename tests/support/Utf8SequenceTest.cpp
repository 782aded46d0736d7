#include "support/Utf8Sequence.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tally::test {
namespace {

TEST(Utf8SequenceTest, LengthOfTheSequenceAtTheStart) {
    const std::vector<std::pair<std::string, std::size_t>> table = {
        {"", 0},
        {"a", 1},
        {"\xC3\xA9x", 2},        // é
        {"\xE2\x82\xAC", 3},     // €
        {"\xF0\x9F\x92\xA1", 4}, // U+1F4A1
        {"\xF4\x8F\xBF\xBF", 4}, // U+10FFFF, the last
        {"\x80", 0},             // a continuation byte alone
        {"\xC0\xAF", 0},         // overlong "/"
        {"\xE0\x80\xAF", 0},     // overlong again
        {"\xED\xA0\x80", 0},     // a surrogate
        {"\xF4\x90\x80\x80", 0}, // above U+10FFFF
        {"\xE2\x82", 0},         // cut off
        {"\xE9t\xE9", 0},        // Latin-1 "été"
    };
    for (const auto& [text, length] : table)
        EXPECT_EQ(utf8SequenceLength(text), length) << testing::PrintToString(text);
}

} // namespace
} // namespace tally::test
