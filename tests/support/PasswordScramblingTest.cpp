/*
 * Checks the free functions scramble, unscramble and survivesScrambling. It covers fixed
 * encodings, a round trip over codes 48 to 121, the loss of codes outside that range, and a
 * 100000-character text.
 */
#include "support/PasswordScrambling.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tally::test {
namespace {

// Positions count from 1 and each adds 2. So "abc" gives 97 + 2 + 48 = 147, less 74 is 73 ('I');
// then 98 + 4 + 48 = 150, less 74 is 76 ('L'); then 99 + 6 + 48 = 153, less 74 is 79 ('O').
TEST(PasswordScramblingTest, ScrambleMatchesStoredEncoding) {
    EXPECT_EQ(scramble("abc"), "ILO");
    EXPECT_EQ(unscramble("ILO"), "abc");
    // 'y' (121) at position 1: 121 + 2 + 48 = 171, brought down once to 97.
    EXPECT_EQ(scramble("y"), "a");
    // A code above 127 wraps through the range several times.
    EXPECT_EQ(scramble("\xFF"), std::string(1, static_cast<char>(83)));
}

TEST(PasswordScramblingTest, ScrambleRoundTripsEveryCodeFrom48To121) {
    std::string all;
    for (int code = 48; code <= 121; ++code)
        all += static_cast<char>(code);
    for (const std::string& text : {all, std::string(all.rbegin(), all.rend())}) {
        const std::string scrambled = scramble(text);
        ASSERT_EQ(scrambled.size(), text.size());
        for (const char c : scrambled) {
            EXPECT_GE(static_cast<unsigned char>(c), 49);
            EXPECT_LE(static_cast<unsigned char>(c), 122);
        }
        EXPECT_EQ(unscramble(scrambled), text);
        EXPECT_TRUE(survivesScrambling(text));
    }
}

TEST(PasswordScramblingTest, CharactersOutsideTheRangeDoNotSurvive) {
    // A zero byte needs the explicit length, or the literal would end before it.
    const std::vector<std::string> texts = {"pass z", "z", "a b", "/", std::string("x\0", 2)};
    for (const std::string& text : texts) {
        EXPECT_FALSE(survivesScrambling(text)) << '"' << text << '"';
        EXPECT_NE(unscramble(scramble(text)), text);
    }
    // 'z' (122) comes back as the code 74 lower.
    EXPECT_EQ(unscramble(scramble("z")), "0");
}

TEST(PasswordScramblingTest, ScrambleHandlesVeryLongText) {
    std::string text;
    // Codes cycle through 48 to 121, so every code is tested again at large positions.
    for (int i = 0; i < 100000; ++i)
        text += static_cast<char>('0' + i % 74);
    const std::string scrambled = scramble(text);
    // Last character: code 48 + 99999 % 74 = 73 at position 100000 gives
    // 73 + 200000 + 48 = 200121, which is 99 + 2703 * 74.
    EXPECT_EQ(scrambled.back(), 'c');
    EXPECT_EQ(unscramble(scrambled), text);
}

} // namespace
} // namespace tally::test
