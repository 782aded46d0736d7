#pragma once

#include <string>
#include <string_view>

namespace tally {

// Letter case of 8-bit text as the program compares it: only the ASCII
// letters A-Z and a-z have a case; every other byte is its own.
char asciiLower(char c);
std::string asciiLower(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

} // namespace tally
