#include "support/IntegerText.h"

#include <limits>

namespace tally {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The magnitude is gathered unsigned so the most negative value, whose
// magnitude has no positive counterpart, still fits.
std::optional<std::uint64_t> parseMagnitude(std::string_view digits, std::uint64_t limit) {
    if (digits.empty())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    for (const char c : digits) {
        if (!isDigit(c))
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    return magnitude;
}

} // namespace

std::optional<std::int64_t> parseInteger(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    constexpr auto maximum = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    const auto magnitude = parseMagnitude(text, negative ? maximum + 1 : maximum);
    if (!magnitude)
        return std::nullopt;
    if (!negative)
        return static_cast<std::int64_t>(*magnitude);
    // Negated in unsigned arithmetic because 2^63 has no signed form; the
    // conversion back is modular, which gives the most negative value too.
    return static_cast<std::int64_t>(std::uint64_t{0} - *magnitude);
}

std::optional<std::int32_t> parseInteger32(std::string_view text) {
    const auto value = parseInteger(text);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

} // namespace tally
