#include "platform/linux/UrlEscaping.h"

#include <string_view>

namespace tally {

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool mayStandAsIs(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    constexpr std::string_view kUnreservedAndDelimiters = "-._~:/?#[]@!$&'()*+,;=";
    return kUnreservedAndDelimiters.find(c) != std::string_view::npos;
}

bool startsEscape(const std::string& url, std::size_t at) {
    return at + 2 < url.size() && isHexDigit(url[at + 1]) && isHexDigit(url[at + 2]);
}

} // namespace

std::string escapeUrlForWire(const std::string& url) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string wire;
    wire.reserve(url.size());
    for (std::size_t at = 0; at < url.size(); ++at) {
        const char c = url[at];
        if (mayStandAsIs(c) || (c == '%' && startsEscape(url, at))) {
            wire += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        wire += '%';
        wire += kHex[byte >> 4];
        wire += kHex[byte & 0x0F];
    }
    return wire;
}

} // namespace tally
