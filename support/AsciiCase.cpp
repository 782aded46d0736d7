/*
 * Lowers only A-Z, by shifting them onto a-z. The string form and the case-blind comparison both
 * use the one-character form, so bytes from 0x80 up never change.
 */
#include "support/AsciiCase.h"

#include <algorithm>

namespace tally {

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string asciiLower(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](char c) { return asciiLower(c); });
    return lowered;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first, so std::equal never reads past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

} // namespace tally
