#pragma once

#include <string>
#include <string_view>

namespace tally {

// Comma-separated fields as RFC 4180 writes them: a field holding a comma, a
// double quote or a line break is put in double quotes, with each of its
// double quotes doubled.
class CsvText {
public:
    static void appendField(std::string& line, std::string_view field);
    static std::string field(std::string_view text);
};

// Strings in JSON: quotes, backslashes and control characters escaped.
class JsonText {
public:
    static void appendString(std::string& out, std::string_view text);
};

} // namespace tally
