/*
 * Tests the functions that decide whether a received ICMP or ICMPv6 packet answers one echo
 * request sent earlier, using packets built byte by byte. A packet may be a reply from the target,
 * an error report quoting the request, or something for someone else. The builders join headers
 * with the + operator, so an error report can carry a quoted IP header and echo request. Cases run
 * for both socket kinds: on a raw socket the identifier is checked and IPv4 packets arrive behind
 * their IP header, while on a ping socket the identifier is not checked and error reports count as
 * foreign. The last test checks that ICMPv6 error codes map to the same status as their nearest
 * IPv4 counterparts.
 */
#include "platform/linux/IcmpReplyMatcher.h"

#include "platform/IcmpStatus.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tally {
namespace {

using Bytes = std::vector<unsigned char>;
using Kind = IcmpMatch::Kind;

const std::uint32_t kTarget = ::inet_addr("192.0.2.7");
const std::uint32_t kRouter = ::inet_addr("198.51.100.1");
// The request being matched, with identifier 0x1234 and sequence 0x42; a raw-socket reply must
// agree on host, identifier and sequence.
const EchoRequestId kRequest{kTarget, 0x1234, 0x0042};

// A minimal IPv4 header: 0x45 gives version 4 and a length of five 32-bit words, 20 bytes; byte 9
// is the protocol and bytes 16 to 19 the destination, copied in the network order inet_addr
// returns. Checksums and the other fields stay zero, so the matcher is shown not to check them.
Bytes ipHeader(std::uint32_t destination) {
    Bytes header(20, 0);
    header[0] = 0x45;
    header[9] = 1; // ICMP
    std::memcpy(header.data() + 16, &destination, sizeof destination);
    return header;
}

// An ICMP header of eight bytes: type, code, a zero checksum, then identifier and sequence
// big-endian, followed by any data; identifier 0x1234 becomes bytes 0x12 and 0x34.
Bytes icmp(int type, int code, std::uint16_t identifier, std::uint16_t sequence, Bytes data = {}) {
    Bytes packet = {static_cast<unsigned char>(type),
                    static_cast<unsigned char>(code),
                    0,
                    0,
                    static_cast<unsigned char>(identifier >> 8),
                    static_cast<unsigned char>(identifier & 0xFF),
                    static_cast<unsigned char>(sequence >> 8),
                    static_cast<unsigned char>(sequence & 0xFF)};
    for (const unsigned char byte : data) // appending: GCC 12 misreads an insert here
        packet.push_back(byte);
    return packet;
}

// Drops the last count bytes, used to cut a quoted packet short.
Bytes withoutLast(std::size_t count, Bytes packet) {
    packet.resize(packet.size() - count);
    return packet;
}

Bytes operator+(Bytes first, const Bytes& second) {
    for (const unsigned char byte : second)
        first.push_back(byte);
    return first;
}

// An error report quoting an echo request to destination.
Bytes errorReport(int type, int code, std::uint32_t destination, std::uint16_t identifier,
                  std::uint16_t sequence) {
    // The outer report has identifier and sequence zero; the request can be recognised only
    // through the quoted IPv4 header and echo request of type 8 after its first eight bytes.
    return icmp(type, code, 0, 0, ipHeader(destination) + icmp(8, 0, identifier, sequence));
}

TEST(IcmpReplyMatcherTest, JudgesRepliesErrorsAndStrangersFromEitherSocket) {
    struct Case {
        const char* what;
        Bytes packet; // from the ICMP header on; a raw socket gets an IP header before it
        std::uint32_t source;
        bool raw;
        Kind kind;
        std::int32_t status;
        std::uint16_t dataSize;
    };
    // Fifty-six data bytes, the size expected as dataSize for every reply that carries data.
    const Bytes data(56, 'x');
    const Case cases[] = {
        {"reply, ping socket", icmp(0, 0, 0x9999, 0x42, data), kTarget, false, Kind::Reply,
         IcmpStatus::Success, 56},
        {"reply, raw socket", icmp(0, 0, 0x1234, 0x42, data), kTarget, true, Kind::Reply,
         IcmpStatus::Success, 56},
        {"reply without data", icmp(0, 0, 0x1234, 0x42), kTarget, true, Kind::Reply,
         IcmpStatus::Success, 0},
        {"another process's reply", icmp(0, 0, 0x1235, 0x42, data), kTarget, true, Kind::Foreign, 0,
         0},
        {"an older sequence", icmp(0, 0, 0x1234, 0x41, data), kTarget, false, Kind::Foreign, 0, 0},
        {"another host", icmp(0, 0, 0x1234, 0x42, data), kRouter, true, Kind::Foreign, 0, 0},
        {"our own request", icmp(8, 0, 0x1234, 0x42, data), kTarget, true, Kind::Foreign, 0, 0},
        {"truncated header", Bytes{0, 0, 0, 0, 0x12, 0x34, 0}, kTarget, true, Kind::Foreign, 0, 0},
        {"host unreachable", errorReport(3, 1, kTarget, 0x1234, 0x42), kRouter, true, Kind::Error,
         IcmpStatus::DestHostUnreachable, 0},
        {"time exceeded", errorReport(11, 0, kTarget, 0x1234, 0x42), kRouter, true, Kind::Error,
         IcmpStatus::TtlExpiredTransit, 0},
        {"error about another request", errorReport(3, 1, kTarget, 0x1234, 0x43), kRouter, true,
         Kind::Foreign, 0, 0},
        {"error about another host", errorReport(3, 1, kRouter, 0x1234, 0x42), kRouter, true,
         Kind::Foreign, 0, 0},
        {"error on a ping socket", errorReport(3, 1, kTarget, 0x1234, 0x42), kRouter, false,
         Kind::Foreign, 0, 0},
        {"error with its quote cut short", withoutLast(4, errorReport(3, 1, kTarget, 0x1234, 0x42)),
         kRouter, true, Kind::Foreign, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Raw cases get a leading IPv4 header with destination zero; a reply's host is judged by
        // c.source, as the case differing from a reply only in its source shows.
        const Bytes packet = c.raw ? ipHeader(0) + c.packet : c.packet;
        const IcmpMatch match =
            matchIcmpPacket(packet.data(), packet.size(), c.source, kRequest, c.raw);
        EXPECT_EQ(match.kind, c.kind);
        EXPECT_EQ(match.status, c.status);
        EXPECT_EQ(match.dataSize, c.dataSize);
    }
}

// A header length claiming more bytes than the packet holds, or a packet too short for any IPv4
// header, yields Foreign rather than a reading past the end.
TEST(IcmpReplyMatcherTest, RawPacketsShorterThanTheirIpHeaderAreNobodysReply) {
    Bytes packet = ipHeader(kTarget) + icmp(0, 0, 0x1234, 0x42);
    packet[0] = 0x4F; // a 60-byte header in a 28-byte packet
    EXPECT_EQ(matchIcmpPacket(packet.data(), packet.size(), kTarget, kRequest, true).kind,
              Kind::Foreign);
    // Three bytes are fewer than even a 20-byte header, so this is foreign too.
    EXPECT_EQ(matchIcmpPacket(packet.data(), 3, kTarget, kRequest, true).kind, Kind::Foreign);
}

// Parses an IPv6 address text into its 16 network-order bytes.
Ipv6Bytes v6(const char* text) {
    Ipv6Bytes bytes{};
    ::inet_pton(AF_INET6, text, bytes.data());
    return bytes;
}

const Ipv6Bytes kTarget6 = v6("2001:db8::7");
const Ipv6Bytes kRouter6 = v6("2001:db8:1::1");
const Echo6RequestId kRequest6{kTarget6, 0x1234, 0x0042};

// A 40-byte IPv6 header: 0x60 is version 6, byte 6 the next header with 58 for ICMPv6, byte 7 a
// hop limit of 64, and bytes 24 to 39 the destination; it appears only inside error reports.
Bytes ipv6Header(const Ipv6Bytes& destination, int nextHeader = 58) {
    Bytes header(40, 0);
    header[0] = 0x60;
    header[6] = static_cast<unsigned char>(nextHeader);
    header[7] = 64;
    std::memcpy(header.data() + 24, destination.data(), destination.size());
    return header;
}

// An ICMPv6 error report quoting an echo request to destination.
Bytes error6Report(int type, int code, const Ipv6Bytes& destination, std::uint16_t identifier,
                   std::uint16_t sequence, int nextHeader = 58) {
    // An ICMPv6 report wrapping the quoted IPv6 header and an echo request of type 128; a
    // nextHeader other than 58 makes the quote seem to begin with an extension header, which the
    // cases expect to be foreign.
    return icmp(type, code, 0, 0,
                ipv6Header(destination, nextHeader) + icmp(128, 0, identifier, sequence));
}

TEST(IcmpReplyMatcherTest, JudgesIcmpv6RepliesErrorsAndStrangersFromEitherSocket) {
    struct Case {
        const char* what;
        Bytes packet; // both kinds of socket hand ICMPv6 over without the IPv6 header
        Ipv6Bytes source;
        bool raw;
        Kind kind;
        std::int32_t status;
        std::uint16_t dataSize;
    };
    const Bytes data(56, 'x');
    // Unlike IPv4, raw cases are passed without an IP header; an IPv4 echo reply type and a
    // neighbour solicitation from the target are both foreign.
    const Case cases[] = {
        {"reply, ping socket", icmp(129, 0, 0x9999, 0x42, data), kTarget6, false, Kind::Reply,
         IcmpStatus::Success, 56},
        {"reply, raw socket", icmp(129, 0, 0x1234, 0x42, data), kTarget6, true, Kind::Reply,
         IcmpStatus::Success, 56},
        {"reply without data", icmp(129, 0, 0x1234, 0x42), kTarget6, true, Kind::Reply,
         IcmpStatus::Success, 0},
        {"another process's reply", icmp(129, 0, 0x1235, 0x42, data), kTarget6, true, Kind::Foreign,
         0, 0},
        {"an older sequence", icmp(129, 0, 0x1234, 0x41, data), kTarget6, false, Kind::Foreign, 0,
         0},
        {"another host", icmp(129, 0, 0x1234, 0x42, data), kRouter6, true, Kind::Foreign, 0, 0},
        {"our own request", icmp(128, 0, 0x1234, 0x42, data), kTarget6, true, Kind::Foreign, 0, 0},
        {"an IPv4 echo reply's type", icmp(0, 0, 0x1234, 0x42, data), kTarget6, true, Kind::Foreign,
         0, 0},
        {"truncated header", Bytes{129, 0, 0, 0, 0x12, 0x34, 0}, kTarget6, true, Kind::Foreign, 0,
         0},
        {"no route", error6Report(1, 0, kTarget6, 0x1234, 0x42), kRouter6, true, Kind::Error,
         IcmpStatus::DestNetUnreachable, 0},
        {"address unreachable", error6Report(1, 3, kTarget6, 0x1234, 0x42), kRouter6, true,
         Kind::Error, IcmpStatus::DestHostUnreachable, 0},
        {"hop limit exceeded", error6Report(3, 0, kTarget6, 0x1234, 0x42), kRouter6, true,
         Kind::Error, IcmpStatus::TtlExpiredTransit, 0},
        {"packet too big", error6Report(2, 0, kTarget6, 0x1234, 0x42), kRouter6, true, Kind::Error,
         IcmpStatus::PacketTooBig, 0},
        {"error about another request", error6Report(1, 3, kTarget6, 0x1234, 0x43), kRouter6, true,
         Kind::Foreign, 0, 0},
        {"error about another process's request", error6Report(1, 3, kTarget6, 0x1235, 0x42),
         kRouter6, true, Kind::Foreign, 0, 0},
        {"error about another host", error6Report(1, 3, kRouter6, 0x1234, 0x42), kRouter6, true,
         Kind::Foreign, 0, 0},
        {"error quoting an extension header", error6Report(1, 3, kTarget6, 0x1234, 0x42, 0),
         kRouter6, true, Kind::Foreign, 0, 0},
        {"error on a ping socket", error6Report(1, 3, kTarget6, 0x1234, 0x42), kRouter6, false,
         Kind::Foreign, 0, 0},
        {"error with its quote cut short",
         withoutLast(1, error6Report(1, 3, kTarget6, 0x1234, 0x42)), kRouter6, true, Kind::Foreign,
         0, 0},
        {"neighbour solicitation", icmp(135, 0, 0, 0, Bytes(16, 0)), kTarget6, true, Kind::Foreign,
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The source is given as 16 bytes and the request carries the IPv6 target, so host checks
        // compare whole addresses.
        const IcmpMatch match =
            matchIcmp6Packet(c.packet.data(), c.packet.size(), c.source, kRequest6, c.raw);
        EXPECT_EQ(match.kind, c.kind);
        EXPECT_EQ(match.status, c.status);
        EXPECT_EQ(match.dataSize, c.dataSize);
    }
}

// Each ICMPv6 report reads as the IPv4 report of the nearest meaning.
TEST(IcmpReplyMatcherTest, Icmpv6ErrorsReadAsTheirIpv4Counterparts) {
    // Each row checks that icmp6ErrorStatus and icmpErrorStatus give the same status, so both
    // families report through one set of IcmpStatus values.
    struct Case {
        const char* what;
        int type6, code6; // ICMPv6
        int type4, code4; // the IPv4 counterpart
        std::int32_t status;
    };
    // For example ICMPv6 type 1 code 1 and IPv4 type 3 code 13 both read as host unreachable, and
    // type 200, known to neither table, reads as GeneralFailure in each.
    const Case cases[] = {
        {"no route", 1, 0, 3, 0, IcmpStatus::DestNetUnreachable},
        {"administratively prohibited", 1, 1, 3, 13, IcmpStatus::DestHostUnreachable},
        {"beyond the source's scope", 1, 2, 3, 1, IcmpStatus::DestHostUnreachable},
        {"address unreachable", 1, 3, 3, 1, IcmpStatus::DestHostUnreachable},
        {"port unreachable", 1, 4, 3, 3, IcmpStatus::DestPortUnreachable},
        {"source failed policy", 1, 5, 3, 10, IcmpStatus::DestHostUnreachable},
        {"reject route", 1, 6, 3, 0, IcmpStatus::DestNetUnreachable},
        {"packet too big", 2, 0, 3, 4, IcmpStatus::PacketTooBig},
        {"hop limit exceeded", 3, 0, 11, 0, IcmpStatus::TtlExpiredTransit},
        {"reassembly timed out", 3, 1, 11, 1, IcmpStatus::TtlExpiredReassembly},
        {"erroneous header field", 4, 0, 12, 0, IcmpStatus::ParameterProblem},
        {"unknown next header", 4, 1, 3, 2, IcmpStatus::DestProtocolUnreachable},
        {"unknown option", 4, 2, 12, 0, IcmpStatus::ParameterProblem},
        {"unknown type", 200, 0, 200, 0, IcmpStatus::GeneralFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(icmp6ErrorStatus(c.type6, c.code6), c.status);
        EXPECT_EQ(icmpErrorStatus(c.type4, c.code4), c.status);
    }
}

} // namespace
} // namespace tally
