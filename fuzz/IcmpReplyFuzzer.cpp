// Packets as a socket hands them over: replies, error reports, truncated and
// foreign packets, of either family. The input is one byte of mode (bit 0:
// raw socket, bit 1: ICMPv6), the sender's address (4 bytes, or 16 for
// ICMPv6), then the packet; the request waiting for an answer is fixed.
#include "platform/IcmpStatus.h"
#include "platform/linux/IcmpReplyMatcher.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const tally::EchoRequestId kRequest{0x0100007Fu, 0x1234, 0x0001};                       // 127.0.0.1
const tally::Echo6RequestId kRequest6{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, // ::1
                                      0x1234,
                                      0x0001};

// Replies only from the request's address and never longer than the packet;
// errors only on raw sockets (ping sockets report them through the error
// queue) and never with the success status.
void check(const tally::IcmpMatch& match, bool fromTarget, std::size_t length, bool raw) {
    using Kind = tally::IcmpMatch::Kind;
    if (match.kind == Kind::Reply && (!fromTarget || match.dataSize >= length))
        std::abort();
    if (match.kind == Kind::Error && (!raw || match.status == tally::IcmpStatus::Success))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const bool raw = (data[0] & 1) != 0;
    const bool v6 = (data[0] & 2) != 0;
    const std::size_t prefix = v6 ? 17 : 5;
    if (size < prefix)
        return 0;
    // An exact-size copy, so reading past the packet is caught.
    const std::vector<unsigned char> packet(data + prefix, data + size);
    if (v6) {
        tally::Ipv6Bytes source;
        std::memcpy(source.data(), data + 1, source.size());
        check(tally::matchIcmp6Packet(packet.data(), packet.size(), source, kRequest6, raw),
              source == kRequest6.address, size, raw);
    } else {
        std::uint32_t source = 0;
        std::memcpy(&source, data + 1, sizeof source);
        check(tally::matchIcmpPacket(packet.data(), packet.size(), source, kRequest, raw),
              source == kRequest.address, size, raw);
    }
    return 0;
}
