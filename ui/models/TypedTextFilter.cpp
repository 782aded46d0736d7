/*
 * Strips from typed text the characters that device lines and gateway requests cannot carry,
 * deciding each character by the kind of field.
 */
#include "ui/models/TypedTextFilter.h"

#include <algorithm>
#include <string_view>

namespace tally {

bool TypedTextFilter::isDropped(char c, Kind kind) {
    constexpr std::string_view kMessageDropped = "\",:*|";
    // The Host checks come before the shared list, so an address keeps ':' yet still loses '"',
    // ',', '*' and '|'. Name and Message share the list.
    if (kind == Kind::Host && c == ' ')
        return true;
    if (kind == Kind::Host && c == ':')
        return false;
    return kMessageDropped.find(c) != std::string_view::npos;
}

std::string TypedTextFilter::filtered(const std::string& text, Kind kind) {
    std::string result = text;
    std::erase_if(result, [kind](char c) { return isDropped(c, kind); });
    return result;
}

std::string TypedTextFilter::withoutSeparators(const std::string& text) {
    std::string result = text;
    // Only commas go; quotes, colons and the rest stay.
    std::erase(result, ',');
    return result;
}

} // namespace tally
