#pragma once

#include <string>
#include <string_view>

namespace tally {

// The stored gateway-password encoding. Character p (from 1) with code c
// becomes c + 2p + 48, brought into 49..122 by steps of 74; unscramble
// reverses it into 48..121.
std::string scramble(std::string_view text);
std::string unscramble(std::string_view text);

// True when unscramble(scramble(text)) gives text back: every character
// has a code from 48 ("0") to 121 ("y").
bool survivesScrambling(std::string_view text);

} // namespace tally
