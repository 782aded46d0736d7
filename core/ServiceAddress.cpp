/*
 * Turns a device's host field into what a check needs: a kind, scheme, host and port, or an error.
 * parseServiceAddress trims the field, matches it against the three schemes in any letter case,
 * and passes the rest to parseService. parseService limits the characters, applies the scheme's
 * default port and cuts off any path before parseAuthority splits host from port. A field without
 * a scheme is kept whole as an ICMP host and is not checked.
 */
#include "core/ServiceAddress.h"

#include <array>
#include <cctype>

namespace tally {

namespace {

struct Scheme {
    std::string_view prefix;
    ProbeKind kind;
    std::uint16_t defaultPort;
};

constexpr std::array<Scheme, 3> kSchemes{{
    {"tcp://", ProbeKind::Tcp, 0},
    {"http://", ProbeKind::Http, 80},
    {"https://", ProbeKind::Http, 443},
}};

// Only spaces are trimmed, not tabs.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // The prefixes are already lower case, so only the text side is folded.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

bool isNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_';
}

bool isIpv6Character(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
}

bool allOf(std::string_view text, bool (*accepted)(char)) {
    for (const char c : text) {
        if (!accepted(c))
            return false;
    }
    return true;
}

// A URL in a settings file is sent as it is: nothing here escapes it.
// The device dialog never lets '"', '*' or '|' into an address, and the
// status e-mail's items are split at "|".
bool isUrlCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F && c != '"' && c != '*' && c != '|';
}

// Fills host and port from "HOST", "HOST:PORT", "[V6]" or "[V6]:PORT";
// returns the reason when it cannot.
std::string parseAuthority(std::string_view authority, ServiceAddress& address) {
    if (authority.find('@') != std::string_view::npos)
        return "a service address cannot carry a user name or password";
    std::string_view host = authority;
    std::string_view port;
    // Example: "[fe80::1]:8080" gives host "fe80::1" and port 8080; "[fe80::1]" alone keeps the
    // scheme's default port.
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos)
            return "the IPv6 address has no closing \"]\"";
        host = authority.substr(1, close - 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(':'))
            return "unexpected text after the IPv6 address";
        port = rest.empty() ? rest : rest.substr(1);
        if (host.find(':') == std::string_view::npos || !allOf(host, isIpv6Character))
            return "the address in brackets is not an IPv6 address";
        if (rest.starts_with(':') && port.empty())
            return "the port is missing";
    } else {
        // Without brackets the first colon splits, so an IPv6 address written without brackets
        // leaves colons in its port and is refused as not a number.
        const auto colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (port.empty())
                return "the port is missing";
        }
        if (!allOf(host, isNameCharacter))
            return "the host name may hold only letters, digits, \"-\", \".\" and \"_\"";
    }
    if (host.empty())
        return "the host is missing";
    if (!port.empty()) {
        unsigned value = 0;
        // Testing after each digit keeps value at most 655359, well inside unsigned, and stops
        // long digit runs early. Leading zeros are accepted.
        for (const char c : port) {
            if (std::isdigit(static_cast<unsigned char>(c)) == 0)
                return "the port is not a number";
            value = value * 10 + static_cast<unsigned>(c - '0');
            if (value > 65535)
                return "the port is above 65535";
        }
        // "0" or "00" gives zero, which no connection can use.
        if (value == 0)
            return "the port must be 1 to 65535";
        address.port = static_cast<std::uint16_t>(value);
    }
    // The host is set last, only once everything else has passed.
    address.host = std::string(host);
    return {};
}

std::string parseService(const Scheme& scheme, ServiceAddress& address) {
    const std::string_view rest = std::string_view(address.text).substr(scheme.prefix.size());
    if (!allOf(rest, isUrlCharacter))
        return "a service address may hold only printable ASCII characters without blanks, "
               "'\"', '*' or '|'";
    address.port = scheme.defaultPort;
    if (scheme.kind == ProbeKind::Tcp) {
        // One trailing slash is tolerated; anything more would be a path, query or fragment.
        const std::string_view authority =
            rest.ends_with('/') ? rest.substr(0, rest.size() - 1) : rest;
        if (authority.find_first_of("/?#") != std::string_view::npos)
            return "a tcp:// address is only a host and a port";
        std::string error = parseAuthority(authority, address);
        if (error.empty() && address.port == 0)
            return "a tcp:// address needs a port, as in tcp://HOST:PORT";
        return error;
    }
    // For http and https, the path, query and fragment are left out of host parsing but stay in
    // text.
    return parseAuthority(rest.substr(0, rest.find_first_of("/?#")), address);
}

} // namespace

ServiceAddress parseServiceAddress(std::string_view hostField) {
    ServiceAddress address;
    address.text = std::string(trimmed(hostField));
    for (const Scheme& scheme : kSchemes) {
        if (!startsWithNoCase(address.text, scheme.prefix))
            continue;
        address.kind = scheme.kind;
        address.scheme = std::string(scheme.prefix.substr(0, scheme.prefix.find(':')));
        address.error = parseService(scheme, address);
        // Kind and scheme are kept so the failure is reported against the right kind of check.
        // Host and port are cleared so no half-parsed value is used.
        if (!address.error.empty()) {
            address.host.clear();
            address.port = 0;
        }
        return address;
    }
    // Nothing is validated here: any text, even empty, becomes an ICMP host.
    address.host = address.text;
    return address;
}

const char* probeKindName(ProbeKind kind) {
    switch (kind) {
    case ProbeKind::Tcp:
        return "tcp";
    case ProbeKind::Http:
        return "http";
    case ProbeKind::Icmp:
        // Falls through to the shared return after the switch, which also covers values outside
        // the enum.
        break;
    }
    return "icmp";
}

} // namespace tally
