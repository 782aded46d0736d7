/*
 * Picks the metrics endpoint address from the environment variable or the user file, parses it
 * into host and port with an error that names each kind of mistake, and writes it back out. chosen
 * supplies the text and parse checks it.
 */
#include "metrics/MetricsAddress.h"

#include "platform/Environment.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace tally {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    // Only spaces, tabs and carriage returns are trimmed, so a file with CRLF line ends still
    // yields a clean value.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool isHostText(const std::string& host, bool bracketed) {
    if (host.empty())
        return false;
    return std::all_of(host.begin(), host.end(), [bracketed](char c) {
        const bool common = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                            (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
        return common || (bracketed && (c == ':' || c == '%' || c == '_'));
    });
}

std::optional<int> portOf(const std::string& text) {
    // At most five digits and no sign, so from_chars cannot overflow an int and only the upper
    // bound needs checking: "65536" is refused and "0" is accepted.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != text.npos)
        return std::nullopt;
    int port = 0;
    std::from_chars(text.data(), text.data() + text.size(), port);
    if (port > 65535)
        return std::nullopt;
    return port;
}

// The first line that is neither blank nor a comment.
std::string firstSettingLine(const std::string& fileText) {
    std::istringstream lines(fileText);
    for (std::string line; std::getline(lines, line);) {
        const std::string value = trimmed(line.substr(0, line.find('#')));
        if (!value.empty())
            return value;
    }
    return {};
}

} // namespace

// Each mistake is named: what is missing or out of place, and where.
std::optional<MetricsAddress> MetricsAddress::parse(const std::string& text, std::string& error) {
    const std::string expected = "expected HOST:PORT, [IPV6]:PORT or :PORT, e.g. 127.0.0.1:9330";
    const auto refuse = [&](const std::string& what) {
        error = "\"" + text + "\" " + what + "; " + expected;
        return std::nullopt;
    };
    if (text.empty())
        return refuse("is empty");
    // A bracketed text needs its port colon right after ']'; otherwise the last colon splits host
    // from port, so "[::1]:9330" gives host ::1 and "nas:9330" gives nas.
    const bool bracketed = text.front() == '[';
    const auto close = bracketed ? text.find(']') : std::string::npos;
    if (bracketed && close == std::string::npos)
        return refuse("has no ']' after the IPv6 address");
    const auto colon = bracketed ? close + 1 : text.rfind(':');
    // colon >= size covers both a ']' at the very end and rfind finding no colon (npos).
    if (colon >= text.size() || text[colon] != ':')
        return refuse(bracketed ? "has no ':' after ']'" : "has no ':' before the port");
    MetricsAddress address;
    address.host = bracketed ? text.substr(1, close - 1) : text.substr(0, colon);
    // Text like "::1:9330" splits at its last colon and leaves colons in the host, which only
    // brackets allow.
    if (!bracketed && address.host.find(':') != std::string::npos)
        return refuse("has an IPv6 address without brackets");
    if (bracketed && address.host.empty())
        return refuse("has no address between '[' and ']'");
    // An empty unbracketed host, as in ":9330", is allowed and means every address.
    if (!address.host.empty() && !isHostText(address.host, bracketed))
        return refuse("has a host that is neither a name nor an address");
    const std::string portText = text.substr(colon + 1);
    if (portText.empty())
        return refuse("has no port after ':'");
    const auto port = portOf(portText);
    if (!port)
        return refuse("has no port from 0 to 65535 after ':'");
    address.port = *port;
    return address;
}

std::optional<MetricsAddress> MetricsAddress::chosen(const Environment& environment,
                                                     const std::string& filePath,
                                                     const std::string& fileText,
                                                     std::string& error) {
    std::string source = kVariable;
    std::string value;
    // The variable, when set at all, wins over the file even when it is blank, which switches the
    // endpoint off.
    if (const auto variable = environment.variable(kVariable)) {
        value = trimmed(*variable);
    } else {
        source = filePath;
        value = firstSettingLine(fileText);
        if (value.empty())
            return std::nullopt;
    }
    // Set to nothing: switched off, as when it is not set.
    if (value.empty())
        return std::nullopt;
    auto address = parse(value, error);
    if (!address)
        error = source + ": " + error;
    return address;
}

std::string MetricsAddress::text() const {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict)
    // about ":" + std::string&&.
    const bool v6 = host.find(':') != std::string::npos;
    // Any colon in the host means IPv6, so it is bracketed to keep the port separable: host ::1
    // with port 9330 gives "[::1]:9330".
    std::string text = v6 ? "[" + host + "]" : host;
    text += ':';
    text += std::to_string(port);
    return text;
}

} // namespace tally
