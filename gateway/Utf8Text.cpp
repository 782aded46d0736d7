#include "gateway/Utf8Text.h"

namespace tally::gateway {
namespace {

// Length of the valid UTF-8 sequence at position, or 0 when there is none.
std::size_t sequenceLength(const std::string& text, std::size_t position) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(position);
    std::size_t length = 0;
    unsigned int minimum = 0;
    unsigned int value = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, value = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, value = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, value = lead & 0x07u;
    } else {
        return 0;
    }
    if (position + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(position + i) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(position + i) & 0x3Fu);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    return (value < minimum || value > 0x10FFFF || surrogate) ? 0 : length;
}

template <typename Replace> std::string mapControls(const std::string& text, Replace replace) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            replace(out, c);
        else
            out += c;
    }
    return out;
}

} // namespace

std::string toUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t position = 0;
    while (position < bytes.size()) {
        const std::size_t length = sequenceLength(bytes, position);
        if (length > 0) {
            out.append(bytes, position, length);
            position += length;
            continue;
        }
        const auto latin1 = static_cast<unsigned char>(bytes[position++]);
        out += static_cast<char>(0xC0 | (latin1 >> 6));
        out += static_cast<char>(0x80 | (latin1 & 0x3F));
    }
    return out;
}

std::size_t codePointCount(const std::string& utf8) {
    std::size_t count = 0;
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

std::string singleLine(const std::string& utf8) {
    return mapControls(utf8, [](std::string& out, char) { out += ' '; });
}

std::string cutToBytes(const std::string& utf8, std::size_t maxBytes) {
    if (utf8.size() <= maxBytes)
        return utf8;
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return utf8.substr(0, end);
}

std::string plainLines(const std::string& utf8) {
    return mapControls(utf8, [](std::string& out, char c) {
        if (c == '\n' || c == '\t')
            out += c;
        else if (c != '\r')
            out += ' ';
    });
}

} // namespace tally::gateway
