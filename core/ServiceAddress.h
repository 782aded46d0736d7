#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tally {

// How a device is checked: by ICMP echo, by opening a TCP connection, or by
// an HTTP(S) request.
enum class ProbeKind { Icmp, Tcp, Http };

// What a device's host field asks to be checked. A field that begins with
// "tcp://", "http://" or "https://" (any letter case) is a service address;
// everything else is an ICMP host, as it always was.
struct ServiceAddress {
    ProbeKind kind = ProbeKind::Icmp;
    // The field without surrounding blanks.
    std::string text;
    // Lower-case scheme ("tcp", "http", "https"); empty for an ICMP host.
    std::string scheme;
    // Host name or address, IPv6 without its brackets; for an ICMP host the
    // whole trimmed field.
    std::string host;
    // The port to connect to: the one given, or the scheme's default.
    std::uint16_t port = 0;
    // Why a service address cannot be checked; empty when it can.
    std::string error;

    bool valid() const { return error.empty(); }
};

// Never fails: a service address that does not parse comes back with its
// kind and a message in error, which a check reports as a failure.
ServiceAddress parseServiceAddress(std::string_view hostField);

// "icmp", "tcp" or "http".
const char* probeKindName(ProbeKind kind);

} // namespace tally
