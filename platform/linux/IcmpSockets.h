#pragma once

#include "platform/linux/IcmpReplyMatcher.h"

#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <vector>

// The echo poller's socket work: opening an ICMP socket, resolving a host,
// building a request and reading the error queue.
namespace tally::icmp {

constexpr std::size_t kHeader = 8;
constexpr std::int32_t kMaxDataSize = 65500;
// An IPv4 target that resolved to no usable address (and the broadcast
// address, which is not pinged).
constexpr std::uint32_t kNoAddress = 0xFFFFFFFFu;

// The 45 characters the request data starts with.
constexpr const char* kSentence = "Tally Lamp network device check; please echo.";

// A ping socket of the family where the system allows one, else a raw one
// whose kernel filter passes only replies with this identifier and error
// reports. fd is -1 with errno's reason in error when neither opens.
struct OpenedSocket {
    int fd = -1;
    bool raw = false;
    int error = 0;
};
OpenedSocket openSocket(int family, std::uint16_t identifier);

// Why no socket could be opened, and what the administrator can do.
std::string noSocketMessage(int error);
// The system allows the socket but has none to spare right now.
bool isShortage(int error);
// A socket of the other family that cannot be opened once the first one
// could: a system without IPv6 cannot reach the host, else a local failure.
std::int32_t otherFamilySocketStatus(int error);
// A failed send's errno as the program's status code.
std::int32_t sendErrorStatus(int error);

// A host resolved to the one address it is pinged at: its IPv4 address,
// else its first IPv6 one. An IPv4-mapped IPv6 address counts as IPv4.
struct Target {
    bool resolved = false;
    std::int32_t status = 0; // when not resolved: the resolver's status code
    int family = AF_INET;
    std::uint32_t address = kNoAddress; // IPv4, network byte order
    sockaddr_in6 address6{};
    std::string addressText;
    std::string resolvedName;
};
// Literal addresses need no resolver; names go to it (hosts file, DNS).
Target resolve(const std::string& host);

// The request data for a data size: the sentence padded with spaces.
std::string requestData(std::int32_t dataSize);
// An echo request of the family (ICMPv6 is summed by the kernel).
std::vector<unsigned char> requestPacket(int family, std::uint16_t identifier,
                                         std::uint16_t sequence, const std::string& data);
// Hop limit for the next send, and fragmentation allowed (a request larger
// than the path takes is fragmented, not refused); false when refused.
bool applyOptions(int socket, int family, std::uint32_t ttl);
// The target as a socket address and its length.
socklen_t socketAddress(const Target& target, sockaddr_storage& to);

// Who answered, as text.
std::string textOf(const sockaddr_storage& peer);
Ipv6Bytes bytesOf(const in6_addr& address);
bool isTarget(const Target& target, const sockaddr_storage& peer);

// One entry of a ping socket's error queue: the request it is about and
// the program's status code for it. read is false when the queue is empty.
struct QueuedError {
    bool read = false;
    bool relevant = false; // an ICMP or local error with a status
    sockaddr_storage offender{};
    std::uint16_t sequence = 0;
    std::int32_t status = 0;
};
QueuedError readErrorQueue(int socket);

std::uint64_t monotonicMicroseconds();

} // namespace tally::icmp
