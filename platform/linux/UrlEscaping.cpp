#include "platform/linux/UrlEscaping.h"

#include <QByteArray>

namespace tally {

namespace {

// What a URL carries as it is: the unreserved characters, which the library
// never escapes, and the delimiters, named here.
constexpr const char* kDelimiters = ":/?#[]@!$&'()*+,;=";

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool startsEscape(const std::string& url, std::size_t at) {
    return at + 2 < url.size() && isHexDigit(url[at + 1]) && isHexDigit(url[at + 2]);
}

void appendEscaped(std::string& wire, const std::string& url, std::size_t from, std::size_t to) {
    const QByteArray escaped = QByteArray(url.data() + from, static_cast<qsizetype>(to - from))
                                   .toPercentEncoding(kDelimiters);
    wire.append(escaped.constData(), static_cast<std::size_t>(escaped.size()));
}

} // namespace

std::string escapeUrlForWire(const std::string& url) {
    // The library escapes every "%"; those that start an escape already
    // written into the text are passed around it.
    std::string wire;
    wire.reserve(url.size());
    std::size_t from = 0;
    for (std::size_t at = url.find('%'); at != std::string::npos; at = url.find('%', at + 1)) {
        if (!startsEscape(url, at))
            continue;
        appendEscaped(wire, url, from, at);
        wire += '%';
        from = at + 1;
    }
    appendEscaped(wire, url, from, url.size());
    return wire;
}

} // namespace tally
