#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tally {

// The echo request a packet has to answer.
struct EchoRequestId {
    std::uint32_t address = 0; // IPv4, network byte order
    std::uint16_t identifier = 0;
    std::uint16_t sequence = 0;
};

// An IPv6 address as its 16 bytes.
using Ipv6Bytes = std::array<unsigned char, 16>;

// The same for an ICMPv6 echo request.
struct Echo6RequestId {
    Ipv6Bytes address{};
    std::uint16_t identifier = 0;
    std::uint16_t sequence = 0;
};

// What a received packet means for that request.
struct IcmpMatch {
    enum class Kind { Foreign, Reply, Error };
    Kind kind = Kind::Foreign;
    std::int32_t status = 0;    // for an error: the program's status code
    std::uint16_t dataSize = 0; // for a reply: data bytes after the ICMP header
};

// Judges one packet as a socket handed it over, from any sender and of any
// length. A raw socket's packets start with the IP header and every ICMP
// message on the host arrives, so the identifier is compared and an error is
// ours only when the request it quotes is; a ping socket's packets start at
// the ICMP header, the kernel filters them by identifier and sends errors
// through the error queue instead.
IcmpMatch matchIcmpPacket(const unsigned char* packet, std::size_t length, std::uint32_t source,
                          const EchoRequestId& request, bool rawSocket);

// An ICMP error report's type and code as the program's status code.
std::int32_t icmpErrorStatus(int type, int code);

// The same rules for ICMPv6. Both kinds of socket hand packets over from the
// ICMPv6 header on (the kernel keeps the IPv6 header to itself); a raw
// socket still sees every host's replies and error reports.
IcmpMatch matchIcmp6Packet(const unsigned char* packet, std::size_t length, const Ipv6Bytes& source,
                           const Echo6RequestId& request, bool rawSocket);

// An ICMPv6 error report's type and code as the status code of the IPv4
// report nearest in meaning, so both families read alike.
std::int32_t icmp6ErrorStatus(int type, int code);

} // namespace tally
