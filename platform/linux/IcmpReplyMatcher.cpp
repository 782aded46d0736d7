/*
 * Decides whether a packet read from an ICMP or ICMPv6 socket answers one particular echo request,
 * and turns error reports into the program's status codes. matchIcmpPacket and matchIcmp6Packet
 * read the type byte. For an echo reply they check the sequence, the source and, on raw sockets,
 * the identifier. For an error report they hand over to matchError or matchError6, which look
 * inside the quoted original packet for the same request. Each length check comes before the bytes
 * it guards are read, so short or unrelated packets end as the default Foreign match.
 */
#include "platform/linux/IcmpReplyMatcher.h"

#include "platform/IcmpStatus.h"

#include <cstring>
#include <netinet/icmp6.h>
#include <netinet/ip_icmp.h>

namespace tally {

namespace {

// An ICMP header, echo or error, is 8 bytes; an IPv4 header is at least 20 bytes and an IPv6
// header exactly 40; 58 is the next-header value for ICMPv6.
constexpr std::size_t kIcmpHeader = 8;
constexpr std::size_t kMinIpHeader = 20;
constexpr std::size_t kIpv6Header = 40;
constexpr int kIpv6NextHeader = 6;
constexpr int kIpv6Destination = 24;
constexpr int kNextHeaderIcmpv6 = 58;

// Reads a big-endian field as a plain number, e.g. bytes 0x12 0x34 give 0x1234, so it compares
// directly with the request's identifier and sequence.
std::uint16_t read16(const unsigned char* at) {
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}

bool isErrorReport(int type) {
    return type == ICMP_DEST_UNREACH || type == ICMP_TIME_EXCEEDED || type == ICMP_PARAMETERPROB ||
           type == ICMP_SOURCE_QUENCH;
}

// An error report (raw sockets only) is ours when the IP header and echo
// request it quotes are ours.
IcmpMatch matchError(const unsigned char* icmp, std::size_t length, const EchoRequestId& request) {
    if (length < kIcmpHeader + kMinIpHeader)
        return {};
    const unsigned char* quoted = icmp + kIcmpHeader;
    // The low nibble of the quoted header's first byte counts 32-bit words: 5 gives 20 bytes, so
    // the report must hold at least 8 + 20 + 8 = 36 bytes to reach the quoted echo header.
    const std::size_t quotedHeader = static_cast<std::size_t>(quoted[0] & 0x0F) * 4;
    if (quotedHeader < kMinIpHeader || length < kIcmpHeader + quotedHeader + kIcmpHeader)
        return {};
    std::uint32_t quotedTarget = 0;
    // Bytes 16 to 19 of an IPv4 header are its destination, copied unchanged so they compare with
    // the address kept in network byte order.
    std::memcpy(&quotedTarget, quoted + 16, sizeof quotedTarget);
    const unsigned char* echo = quoted + quotedHeader;
    if (quotedTarget != request.address || echo[0] != ICMP_ECHO ||
        read16(echo + 4) != request.identifier || read16(echo + 6) != request.sequence)
        return {};
    // The status comes from the report's own type and code, not from the quoted packet; dataSize
    // stays 0 for errors.
    return {IcmpMatch::Kind::Error, icmpErrorStatus(icmp[0], icmp[1]), 0};
}

bool isError6Report(int type) {
    return type == ICMP6_DST_UNREACH || type == ICMP6_PACKET_TOO_BIG ||
           type == ICMP6_TIME_EXCEEDED || type == ICMP6_PARAM_PROB;
}

// An ICMPv6 error report is ours when the IPv6 header it quotes is addressed
// to our target and carries our echo request straight after it.
IcmpMatch matchError6(const unsigned char* icmp, std::size_t length,
                      const Echo6RequestId& request) {
    if (length < kIcmpHeader + kIpv6Header + kIcmpHeader)
        return {};
    const unsigned char* quoted = icmp + kIcmpHeader;
    const unsigned char* echo = quoted + kIpv6Header;
    // The quoted packet must be IPv6 with ICMPv6 right after its fixed 40-byte header, addressed
    // to the target, and must quote an echo request with our identifier and sequence.
    if ((quoted[0] >> 4) != 6 || quoted[kIpv6NextHeader] != kNextHeaderIcmpv6 ||
        std::memcmp(quoted + kIpv6Destination, request.address.data(), request.address.size()) !=
            0 ||
        echo[0] != ICMP6_ECHO_REQUEST || read16(echo + 4) != request.identifier ||
        read16(echo + 6) != request.sequence)
        return {};
    return {IcmpMatch::Kind::Error, icmp6ErrorStatus(icmp[0], icmp[1]), 0};
}

} // namespace

IcmpMatch matchIcmpPacket(const unsigned char* packet, std::size_t length, std::uint32_t source,
                          const EchoRequestId& request, bool rawSocket) {
    const unsigned char* icmp = packet;
    if (rawSocket) {
        if (length < kMinIpHeader)
            return {};
        // Skips the variable-length IPv4 header: with a nibble of 5 and an 84-byte packet, ICMP
        // starts at byte 20 and is 64 bytes long, which gives dataSize 56.
        const std::size_t ipHeader = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
        if (ipHeader < kMinIpHeader || ipHeader > length)
            return {};
        icmp += ipHeader;
        length -= ipHeader;
    }
    if (length < kIcmpHeader)
        return {};
    const int type = icmp[0];
    if (type == ICMP_ECHOREPLY) {
        // On a ping socket the identifier is not compared here; sequence and source must still
        // match.
        const bool ours = read16(icmp + 6) == request.sequence && source == request.address &&
                          (!rawSocket || read16(icmp + 4) == request.identifier);
        if (!ours)
            return {};
        return {IcmpMatch::Kind::Reply, IcmpStatus::Success,
                static_cast<std::uint16_t>(length - kIcmpHeader)};
    }
    // Error reports are matched only on raw sockets; on a ping socket every other type is Foreign.
    if (!rawSocket || !isErrorReport(type))
        return {};
    return matchError(icmp, length, request);
}

std::int32_t icmpErrorStatus(int type, int code) {
    switch (type) {
    case ICMP_DEST_UNREACH:
        switch (code) {
        case ICMP_NET_UNREACH:
        case ICMP_NET_UNKNOWN:
        case ICMP_NET_ANO:
        case ICMP_NET_UNR_TOS:
            return IcmpStatus::DestNetUnreachable;
        case ICMP_PROT_UNREACH:
            return IcmpStatus::DestProtocolUnreachable;
        case ICMP_PORT_UNREACH:
            return IcmpStatus::DestPortUnreachable;
        // Fragmentation needed maps to the same status as ICMPv6 packet too big.
        case ICMP_FRAG_NEEDED:
            return IcmpStatus::PacketTooBig;
        case ICMP_SR_FAILED:
            return IcmpStatus::BadRoute;
        default:
            // Host unreachable and every other or unknown code end here.
            return IcmpStatus::DestHostUnreachable;
        }
    case ICMP_TIME_EXCEEDED:
        return code == ICMP_EXC_FRAGTIME ? IcmpStatus::TtlExpiredReassembly
                                         : IcmpStatus::TtlExpiredTransit;
    case ICMP_PARAMETERPROB:
        return IcmpStatus::ParameterProblem;
    case ICMP_SOURCE_QUENCH:
        return IcmpStatus::SourceQuench;
    default:
        return IcmpStatus::GeneralFailure;
    }
}

IcmpMatch matchIcmp6Packet(const unsigned char* packet, std::size_t length, const Ipv6Bytes& source,
                           const Echo6RequestId& request, bool rawSocket) {
    if (length < kIcmpHeader)
        return {};
    const int type = packet[0];
    if (type == ICMP6_ECHO_REPLY) {
        const bool ours = read16(packet + 6) == request.sequence && source == request.address &&
                          (!rawSocket || read16(packet + 4) == request.identifier);
        if (!ours)
            return {};
        return {IcmpMatch::Kind::Reply, IcmpStatus::Success,
                static_cast<std::uint16_t>(length - kIcmpHeader)};
    }
    if (!rawSocket || !isError6Report(type))
        return {};
    return matchError6(packet, length, request);
}

std::int32_t icmp6ErrorStatus(int type, int code) {
    // Code 6 of destination unreachable is treated like no route.
    constexpr int kRejectRoute = 6;
    switch (type) {
    case ICMP6_DST_UNREACH:
        switch (code) {
        case ICMP6_DST_UNREACH_NOROUTE:
        case kRejectRoute:
            return IcmpStatus::DestNetUnreachable;
        case ICMP6_DST_UNREACH_NOPORT:
            return IcmpStatus::DestPortUnreachable;
        default: // address unreachable, prohibited, beyond scope, failed policy
            return IcmpStatus::DestHostUnreachable;
        }
    case ICMP6_PACKET_TOO_BIG:
        return IcmpStatus::PacketTooBig;
    case ICMP6_TIME_EXCEEDED:
        return code == ICMP6_TIME_EXCEED_REASSEMBLY ? IcmpStatus::TtlExpiredReassembly
                                                    : IcmpStatus::TtlExpiredTransit;
    case ICMP6_PARAM_PROB: // an unknown next header is IPv6's "protocol unreachable"
        return code == ICMP6_PARAMPROB_NEXTHEADER ? IcmpStatus::DestProtocolUnreachable
                                                  : IcmpStatus::ParameterProblem;
    default:
        return IcmpStatus::GeneralFailure;
    }
}

} // namespace tally
