/*
 * Checks the first UTF-8 sequence of a text. The lead byte fixes the length and the allowed range
 * of the second byte, and every later byte must be a continuation byte from 0x80 to 0xBF.
 */
#include "support/Utf8Sequence.h"

namespace tally {

std::size_t utf8SequenceLength(std::string_view text) {
    if (text.empty())
        return 0;
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // The second byte's range rules out overlong forms, surrogates and code
    // points above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // For example, E0 requires a second byte of at least A0, so the overlong E0 80 80 gives 0;
        // ED caps the second byte at 9F, which keeps out surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        // 0x80..0xC1 are stray continuation bytes or overlong two-byte leads, and 0xF5..0xFF would
        // go above U+10FFFF.
        return 0;
    }
    // The length check comes before byte(1) is read, so a sequence cut off short gives 0.
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t at = 2; at < length; ++at)
        if (byte(at) < 0x80 || byte(at) > 0xBF)
            return 0;
    return length;
}

} // namespace tally
