/*
 * Converts bytes to URL percent-encoding. ASCII letters, digits and any byte listed in keptAsIs
 * pass through unchanged, and every other byte becomes "%" followed by two upper-case hex digits.
 */
#include "support/PercentEncoding.h"

namespace tally {

std::string percentEncoded(std::string_view bytes, std::string_view keptAsIs) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= 'a' && byte <= 'z') ||
                           keptAsIs.find(c) != std::string_view::npos;
        if (plain) {
            out += c;
        } else {
            out += '%';
            // The high nibble comes first: byte 0x2F, when it is not kept, gives 2 then F, so
            // "%2F".
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

} // namespace tally
