/*
 * Escapes text for the two output formats: CSV fields are quoted only when they need it, and JSON
 * strings get escaped quotes, backslashes and control bytes.
 */
#include "history/CsvText.h"

#include <array>
#include <cstdio>

namespace tally {

void CsvText::appendField(std::string& line, std::string_view field) {
    // A field with no comma, quote or line break is copied bare; otherwise a"b becomes "a""b".
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        line += field;
        return;
    }
    line += '"';
    for (const char c : field) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

std::string CsvText::field(std::string_view text) {
    std::string line;
    appendField(line, text);
    return line;
}

void JsonText::appendString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                std::array<char, 8> escaped{};
                std::snprintf(escaped.data(), escaped.size(), "\\u%04x",
                              static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += escaped.data();
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

} // namespace tally
