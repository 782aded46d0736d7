/*
 * Byte-level helpers for UTF-8 text. toUtf8 repairs input by reading invalid bytes as Latin-1. The
 * other helpers assume valid UTF-8 and work by inspecting lead and continuation bytes. mapControls
 * gives singleLine and plainLines one shared pass that hands each control byte to a replacement
 * function.
 */
#include "gateway/Utf8Text.h"

#include "support/Utf8Sequence.h"

#include <QByteArrayView>

namespace tally::gateway {
namespace {

template <typename Replace> std::string mapControls(const std::string& text, Replace replace) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Only ASCII controls and DEL are mapped; every byte of a multibyte sequence is 0x80 or
        // above and passes through.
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
    if (QByteArrayView(bytes).isValidUtf8())
        return bytes;
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    std::size_t position = 0;
    while (position < bytes.size()) {
        // A length of zero means no valid sequence starts here, so only this one byte is taken as
        // Latin-1.
        const std::size_t length = utf8SequenceLength(std::string_view(bytes).substr(position));
        if (length > 0) {
            out.append(bytes, position, length);
            position += length;
            continue;
        }
        const auto latin1 = static_cast<unsigned char>(bytes[position++]);
        // Latin-1 covers U+0000 to U+00FF, so two bytes always suffice: 0xE9 becomes 0xC3 0xA9.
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
    // Steps back from the first byte that does not fit while it is a continuation byte, so the cut
    // lands on a code point start: "aé" (61 C3 A9) with maxBytes 2 gives "a".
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
