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
const EchoRequestId kRequest{kTarget, 0x1234, 0x0042};

Bytes ipHeader(std::uint32_t destination) {
    Bytes header(20, 0);
    header[0] = 0x45;
    header[9] = 1; // ICMP
    std::memcpy(header.data() + 16, &destination, sizeof destination);
    return header;
}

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
        const Bytes packet = c.raw ? ipHeader(0) + c.packet : c.packet;
        const IcmpMatch match =
            matchIcmpPacket(packet.data(), packet.size(), c.source, kRequest, c.raw);
        EXPECT_EQ(match.kind, c.kind);
        EXPECT_EQ(match.status, c.status);
        EXPECT_EQ(match.dataSize, c.dataSize);
    }
}

TEST(IcmpReplyMatcherTest, RawPacketsShorterThanTheirIpHeaderAreNobodysReply) {
    Bytes packet = ipHeader(kTarget) + icmp(0, 0, 0x1234, 0x42);
    packet[0] = 0x4F; // a 60-byte header in a 28-byte packet
    EXPECT_EQ(matchIcmpPacket(packet.data(), packet.size(), kTarget, kRequest, true).kind,
              Kind::Foreign);
    EXPECT_EQ(matchIcmpPacket(packet.data(), 3, kTarget, kRequest, true).kind, Kind::Foreign);
}

} // namespace
} // namespace tally
