/*
 * Sends ICMP echo requests and reads replies over one socket for the floor measurement. The
 * constructor tries a ping socket first and falls back to a raw ICMP socket, recording which in
 * raw_. send builds each request header with its own checksum, and readReply waits up to 2 s for
 * one packet. On a raw socket, readReply skips the IPv4 header and accepts only echo replies that
 * carry kIdentifier.
 */
#include "FloorSocket.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tally::bench {

namespace {

// Computes the Internet checksum over the header: it sums the header as 16-bit words, folds the
// carries back into the low 16 bits and returns the ones' complement. The checksum field must
// still be zero when this runs.
std::uint16_t checksum(const icmphdr& header) {
    std::uint16_t words[sizeof header / 2];
    std::memcpy(words, &header, sizeof header);
    std::uint32_t sum = 0;
    for (const std::uint16_t word : words)
        sum += word;
    // For example, a sum of 0x1FFFE folds to 0xFFFE + 1 = 0xFFFF.
    while (sum > 0xFFFF)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

} // namespace

FloorSocket::FloorSocket() {
    socket_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (socket_ < 0) {
        // raw_ is set even if this socket fails too; open() reports that case.
        socket_ = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
        raw_ = true;
    }
}

FloorSocket::~FloorSocket() {
    if (socket_ >= 0)
        ::close(socket_);
}

void FloorSocket::send(const std::string& host, std::uint16_t sequence) const {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    ::inet_pton(AF_INET, host.c_str(), &target.sin_addr);
    icmphdr request{};
    request.type = ICMP_ECHO;
    request.un.echo.id = kIdentifier;
    request.un.echo.sequence = htons(sequence);
    request.checksum = checksum(request);
    ::sendto(socket_, &request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&target),
             sizeof target);
}

bool FloorSocket::readReply(bool& timedOut) const {
    pollfd watch{socket_, POLLIN, 0};
    // A poll error counts as a time-out as well, and then nothing is read.
    timedOut = ::poll(&watch, 1, 2000) <= 0;
    unsigned char packet[256];
    const ssize_t length = timedOut ? 0 : ::recv(socket_, packet, sizeof packet, 0);
    // A ping socket hands back only replies to its own requests, so any packet read counts.
    if (!raw_ || length <= 0)
        return length > 0;
    // The IPv4 header length is the low nibble of the first byte in 32-bit words; 5 gives 20
    // bytes.
    const std::size_t header = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
    icmphdr reply{};
    if (static_cast<std::size_t>(length) < header + sizeof reply)
        return false;
    std::memcpy(&reply, packet + header, sizeof reply);
    return reply.type == ICMP_ECHOREPLY && reply.un.echo.id == kIdentifier;
}

} // namespace tally::bench
