#pragma once

#include <cstddef>
#include <string_view>

namespace tally {

// The length of the valid UTF-8 sequence at the start of text (1 to 4), or
// 0 when text is empty or starts with none: a stray continuation byte, an
// overlong form, a surrogate, a code point above U+10FFFF or a cut-off
// sequence.
std::size_t utf8SequenceLength(std::string_view text);

} // namespace tally
