// Packets as a socket hands them over: replies, error reports, truncated and
// foreign packets. The input is one byte of mode (bit 0: raw socket), the
// sender's address (4 bytes), then the packet; the request waiting for an
// answer is fixed.
#include "platform/IcmpStatus.h"
#include "platform/linux/IcmpReplyMatcher.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kPrefix = 5;
const tally::EchoRequestId kRequest{0x0100007Fu, 0x1234, 0x0001}; // 127.0.0.1

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kPrefix)
        return 0;
    const bool raw = (data[0] & 1) != 0;
    std::uint32_t source = 0;
    std::memcpy(&source, data + 1, sizeof source);
    // An exact-size copy, so reading past the packet is caught.
    const std::vector<unsigned char> packet(data + kPrefix, data + size);
    const auto match = tally::matchIcmpPacket(packet.data(), packet.size(), source, kRequest, raw);
    using Kind = tally::IcmpMatch::Kind;
    if (match.kind == Kind::Reply && (source != kRequest.address || match.dataSize >= size))
        std::abort(); // a reply from someone else, or longer than the packet
    if (match.kind == Kind::Error && (!raw || match.status == tally::IcmpStatus::Success))
        std::abort(); // ping sockets report errors through the error queue only
    return 0;
}
