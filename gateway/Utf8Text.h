#pragma once

#include <cstddef>
#include <string>

namespace tally::gateway {

// Text coming from a request is bytes. Valid UTF-8 passes unchanged; any other
// byte is taken as Latin-1 (older settings files are 8-bit), so the result is
// always valid UTF-8.
std::string toUtf8(const std::string& bytes);

// Number of code points in valid UTF-8 text (for lining up table columns).
std::size_t codePointCount(const std::string& utf8);

// One line of text: every control character (line breaks included) becomes a
// space, so the text cannot start a new header or line.
std::string singleLine(const std::string& utf8);

// At most maxBytes of valid UTF-8 text, cut before the code point that would
// not fit whole.
std::string cutToBytes(const std::string& utf8, std::size_t maxBytes);

// Keeps line feeds and tabs, drops carriage returns and turns other control
// characters into spaces.
std::string plainLines(const std::string& utf8);

} // namespace tally::gateway
