#pragma once

#include <optional>
#include <string>

namespace tally::gateway {

// "%41" becomes "A"; a "%" not followed by two hex digits makes the text
// malformed (no value). "+" stays "+": the monitor never sends form encoding.
std::optional<std::string> percentDecode(const std::string& text);

// Every byte outside the unreserved set (letters, digits, "-._~") as %XX, for
// a value put into a URL or a form body.
std::string percentEncode(const std::string& bytes);

// The text as the inside of a JSON string (quotes, backslashes and control
// characters escaped); bytes that are not UTF-8 become U+FFFD, so the result
// is always valid JSON.
std::string jsonEscape(const std::string& utf8);

} // namespace tally::gateway
