#include "support/IntegerText.h"

#include <charconv>
#include <limits>

namespace tally {

namespace {

template <typename Integer> std::optional<Integer> parseWhole(std::string_view text) {
    // The library reads "-" but not "+"; the settings file allows both
    // signs, and only one of them ("+-1" is no number).
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    Integer value{};
    const char* end = text.data() + text.size();
    const auto read = std::from_chars(text.data(), end, value);
    if (text.empty() || read.ec != std::errc() || read.ptr != end)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::int64_t> parseInteger(std::string_view text) {
    return parseWhole<std::int64_t>(text);
}

std::optional<std::int32_t> parseInteger32(std::string_view text) {
    return parseWhole<std::int32_t>(text);
}

} // namespace tally
