#pragma once

#include <string>
#include <string_view>

namespace tally {

// The text with every control character made visible, so that whatever it
// came from (a settings value, an archive entry's name, a server's answer)
// it stays on one line and cannot steer a terminal: line feed, carriage
// return and tab become "\n", "\r" and "\t", other C0 characters and DEL
// "\xHH", and the C1 characters of UTF-8 (U+0080 to U+009F) "\u00HH".
// Everything else, other UTF-8 and backslashes included, is kept as it is.
std::string escapeControlCharacters(std::string_view text);

// True when the text holds a C0 control character or DEL.
bool holdsControlCharacter(std::string_view text);

} // namespace tally
