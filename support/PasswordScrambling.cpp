#include "support/PasswordScrambling.h"

#include <algorithm>
#include <cstdint>

namespace tally {

namespace {

// Scrambled codes live in 49..122, plain codes in 48..121; both ranges are
// 74 wide, so scrambling is addition modulo 74 shifted into the range.
constexpr std::int64_t kCodeRange = 74;
constexpr std::int64_t kScrambleOffset = 48;
constexpr std::int64_t kHighestScrambled = 122;
constexpr std::int64_t kLowestPlain = 48;
constexpr std::int64_t kHighestPlain = 121;

unsigned char codeOf(char c) {
    return static_cast<unsigned char>(c);
}

char fromCode(std::int64_t code) {
    return static_cast<char>(static_cast<unsigned char>(code));
}

// Equivalent to "subtract 74 while above 122", without looping on long texts
// where the position term grows large.
std::int64_t bringDownIntoScrambled(std::int64_t value) {
    if (value <= kHighestScrambled)
        return value;
    const std::int64_t steps = (value - kHighestScrambled + kCodeRange - 1) / kCodeRange;
    return value - steps * kCodeRange;
}

// Equivalent to "add 74 while below 48".
std::int64_t bringUpIntoPlain(std::int64_t value) {
    if (value >= kLowestPlain)
        return value;
    const std::int64_t steps = (kLowestPlain - value + kCodeRange - 1) / kCodeRange;
    return value + steps * kCodeRange;
}

// Twice the 1-based position of the character at index.
std::int64_t positionTerm(std::size_t index) {
    return 2 * (static_cast<std::int64_t>(index) + 1);
}

} // namespace

std::string scramble(std::string_view text) {
    std::string scrambled(text);
    for (std::size_t i = 0; i < scrambled.size(); ++i) {
        const std::int64_t value = codeOf(scrambled[i]) + positionTerm(i) + kScrambleOffset;
        scrambled[i] = fromCode(bringDownIntoScrambled(value));
    }
    return scrambled;
}

std::string unscramble(std::string_view text) {
    std::string plain(text);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const std::int64_t value = codeOf(plain[i]) - positionTerm(i) - kScrambleOffset;
        plain[i] = fromCode(bringUpIntoPlain(value));
    }
    return plain;
}

bool survivesScrambling(std::string_view text) {
    return std::ranges::all_of(
        text, [](char c) { return codeOf(c) >= kLowestPlain && codeOf(c) <= kHighestPlain; });
}

} // namespace tally
