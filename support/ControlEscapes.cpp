/*
 * Copies the text byte by byte and swaps control bytes for visible escapes. The C1 pair 0xC2
 * 0x80..0x9F is read as two bytes and replaced by one escape. holdsControlCharacter checks only C0
 * and DEL.
 */
#include "support/ControlEscapes.h"

namespace tally {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void appendHex(unsigned char byte, std::string& out) {
    // The high nibble comes first, so 0x1b becomes "1b".
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0f];
}

bool isC1Lead(std::string_view text, std::size_t i) {
    // A 0xC2 in the last byte, or one followed by a byte outside 0x80..0x9F, is copied unchanged.
    return static_cast<unsigned char>(text[i]) == 0xc2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[i + 1]) <= 0x9f;
}

} // namespace

bool holdsControlCharacter(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return true;
    }
    return false;
}

std::string escapeControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            appendHex(byte, out);
        } else if (isC1Lead(text, i)) {
            out += "\\u00";
            appendHex(static_cast<unsigned char>(text[++i]), out);
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace tally
