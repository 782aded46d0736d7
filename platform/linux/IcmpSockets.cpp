/*
 * Provides the poller's socket work as free functions. openSocket tries an unprivileged ping
 * socket first and falls back to a raw one with a kernel filter. resolve turns host text into a
 * Target; requestData and requestPacket build the bytes sent; applyOptions and socketAddress
 * prepare each send. readErrorQueue, isTarget and textOf interpret what comes back. The functions
 * keep no state of their own: the caller holds the socket, identifier and Target and passes them
 * in on each call, and failures become the program's status numbers.
 */
#include "platform/linux/IcmpSockets.h"

#include "platform/IcmpStatus.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <linux/errqueue.h>
#include <linux/filter.h>
#include <netdb.h>
#include <netinet/icmp6.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <string_view>
#include <unistd.h>

namespace tally::icmp {

namespace {

// The class and header comments speak of a 45-character sentence; this keeps the text and that
// count from drifting apart.
static_assert(std::string_view(kSentence).size() == 45);

// Internet checksum over big-endian 16-bit words. An odd last byte is padded with a zero low byte,
// carries are folded back into the low 16 bits, and the result is complemented. For example, a
// running sum of 0x1A2B3 folds to 0xA2B3 + 0x1 = 0xA2B4 and returns 0x5D4B. The checksum bytes
// must be zero while it is computed.
std::uint16_t checksum(const unsigned char* data, std::size_t length) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < length; i += 2)
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    if (length % 2 != 0)
        sum += static_cast<std::uint32_t>(data[length - 1] << 8);
    while (sum > 0xFFFF)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

// Reads a big-endian 16-bit field, the byte order in which requestPacket writes identifier and
// sequence.
std::uint16_t read16(const unsigned char* at) {
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}

// Resolver failures in the numbering of the program's status table.
std::int32_t resolverStatus(int error) {
    switch (error) {
    case EAI_NONAME:
        return 11001;
    case EAI_NODATA:
        return 11004;
    case EAI_AGAIN:
        return 11002;
    // Any other failure goes here, including a zero result that came with no entries.
    default:
        return 11003;
    }
}

// A raw socket hears every echo request and reply on the host; a kernel
// filter lets through only replies carrying this identifier and error
// reports (whose quoted request the matcher judges), so other pings, large
// ones above all, cannot fill its queue and crowd out its own replies.
void passOnlyOwnRepliesAndErrors(int socket, int family, std::uint16_t identifier) {
    const bool v6 = family == AF_INET6;
    // On IPv4 the ICMP header follows an IP header whose length goes to X.
    const std::uint16_t at = v6 ? BPF_ABS : BPF_IND;
    const std::uint32_t reply = v6 ? ICMP6_ECHO_REPLY : ICMP_ECHOREPLY;
    const std::uint32_t errors[4] = {
        v6 ? std::uint32_t{ICMP6_DST_UNREACH} : std::uint32_t{ICMP_DEST_UNREACH},
        v6 ? std::uint32_t{ICMP6_PACKET_TOO_BIG} : std::uint32_t{ICMP_SOURCE_QUENCH},
        v6 ? std::uint32_t{ICMP6_TIME_EXCEEDED} : std::uint32_t{ICMP_TIME_EXCEEDED},
        v6 ? std::uint32_t{ICMP6_PARAM_PROB} : std::uint32_t{ICMP_PARAMETERPROB}};
    constexpr std::uint32_t kAll = 0xFFFFFFFFu;
    // Instruction 0 puts the IPv4 header length (byte 0's low nibble times four) in X for the
    // indexed loads; on IPv6 absolute offsets start at the ICMPv6 header. An echo reply jumps 5 to
    // the identifier load at 8. Any of the four error types jumps to 10, which returns kAll and
    // keeps the whole packet. Anything else falls to 7 and is dropped. Instruction 9 goes to 10 on
    // a matching identifier, else to 11 and drops. Adding an instruction means recounting these
    // offsets.
    sock_filter code[] = {
        BPF_STMT(BPF_LDX | BPF_B | BPF_MSH, 0),
        BPF_STMT(static_cast<std::uint16_t>(BPF_LD | BPF_B | at), 0), // type
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, reply, 5, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, errors[0], 6, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, errors[1], 5, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, errors[2], 4, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, errors[3], 3, 0),
        BPF_STMT(BPF_RET | BPF_K, 0),
        BPF_STMT(static_cast<std::uint16_t>(BPF_LD | BPF_H | at), 4), // identifier
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, identifier, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, kAll),
        BPF_STMT(BPF_RET | BPF_K, 0),
    };
    // The length comes from the array, so it stays in step with the instructions.
    const sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
    ::setsockopt(socket, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program);
}

// The first IPv4 entry, else the first IPv6 one, else none.
const addrinfo* preferredEntry(const addrinfo* found) {
    // With entries IPv6, IPv6, IPv4 the loop returns the third. With only IPv6 entries it returns
    // the first of them. With neither it returns nullptr, which lookUp reports as no data.
    const addrinfo* firstIpv6 = nullptr;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET)
            return entry;
        if (entry->ai_family == AF_INET6 && firstIpv6 == nullptr)
            firstIpv6 = entry;
    }
    return firstIpv6;
}

// An IPv4-mapped IPv6 address (::ffff:a.b.c.d) is pinged as its IPv4 address.
void takeAddress(const sockaddr& address, Target& target) {
    // Only address changes here; family keeps its default AF_INET.
    if (address.sa_family == AF_INET) {
        target.address = reinterpret_cast<const sockaddr_in&>(address).sin_addr.s_addr;
        return;
    }
    // address6 is kept even for a mapped address, but family then stays AF_INET, so socketAddress
    // and isTarget use the four trailing bytes, already in network order.
    std::memcpy(&target.address6, &address, sizeof target.address6);
    const unsigned char* bytes = target.address6.sin6_addr.s6_addr;
    constexpr unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::memcmp(bytes, kMappedPrefix, sizeof kMappedPrefix) == 0)
        std::memcpy(&target.address, bytes + sizeof kMappedPrefix, sizeof target.address);
    else
        target.family = AF_INET6;
}

bool lookUp(const std::string& host, Target& target) {
    addrinfo hints{};
    // AF_UNSPEC lets the resolver return both families so preferredEntry can choose between them.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_RAW;
    // The standard puts the canonical name in the first entry only, which is why
    // found->ai_canonname is read below rather than chosen's.
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    const int result = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    // status is written only on failure; a successful lookup leaves it unchanged.
    if (result != 0 || found == nullptr) {
        target.status = resolverStatus(result);
        return false;
    }
    const addrinfo* chosen = preferredEntry(found);
    if (chosen != nullptr) {
        takeAddress(*chosen->ai_addr, target);
        // Falls back to the text asked for when the resolver gives no canonical name.
        target.resolvedName = found->ai_canonname != nullptr ? found->ai_canonname : host;
    } else {
        // Entries exist but none is IPv4 or IPv6: reported like a name with no data.
        target.status = resolverStatus(EAI_NODATA);
    }
    ::freeaddrinfo(found);
    return chosen != nullptr;
}

} // namespace

// A datagram ICMP socket is the unprivileged ping socket, so it is tried first; only when it is
// refused is a raw socket tried. errno is read after the raw attempt, so error holds that
// attempt's reason, with raw already true and fd -1. identifier is used only by the raw socket's
// filter.
OpenedSocket openSocket(int family, std::uint16_t identifier) {
    const int protocol = family == AF_INET6 ? int{IPPROTO_ICMPV6} : int{IPPROTO_ICMP};
    OpenedSocket opened;
    opened.fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, protocol);
    if (opened.fd < 0) {
        opened.fd = ::socket(family, SOCK_RAW | SOCK_CLOEXEC, protocol);
        opened.raw = true;
        if (opened.fd < 0) {
            opened.error = errno;
            return opened;
        }
    }
    const int on = 1;
    if (!opened.raw) // ICMP errors about our requests come through the error queue
        ::setsockopt(opened.fd, family == AF_INET6 ? IPPROTO_IPV6 : IPPROTO_IP,
                     family == AF_INET6 ? IPV6_RECVERR : IP_RECVERR, &on, sizeof on);
    else
        passOnlyOwnRepliesAndErrors(opened.fd, family, identifier);
    return opened;
}

std::string noSocketMessage(int error) {
    std::string message = "Unable to get ping handle";
    if (error == EPERM || error == EACCES) {
        // No file capability is suggested: the toolkit loads plugins named
        // by the environment, which would let any user run code with it.
        message += ": this user may not send pings. Allow ping sockets for every group with "
                   "sysctl -w net.ipv4.ping_group_range=\"0 2147483647\" "
                   "(and the line net.ipv4.ping_group_range = 0 2147483647 "
                   "in /etc/sysctl.d/ to keep it).";
    } else {
        message += std::string(" (") + std::strerror(error) + ")";
    }
    return message;
}

bool isShortage(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

std::int32_t otherFamilySocketStatus(int error) {
    return error == EAFNOSUPPORT ? IcmpStatus::DestNetUnreachable : IcmpStatus::GeneralFailure;
}

// Only these errno values get their own code; every other one maps to GeneralFailure.
std::int32_t sendErrorStatus(int error) {
    switch (error) {
    case ENETUNREACH:
        return IcmpStatus::DestNetUnreachable;
    case EHOSTUNREACH:
        return IcmpStatus::DestHostUnreachable;
    case EMSGSIZE:
        return IcmpStatus::PacketTooBig;
    case ENOBUFS:
    case ENOMEM:
        return IcmpStatus::NoResources;
    case EACCES:
        return IcmpStatus::BadDestination; // a broadcast address
    default:
        return IcmpStatus::GeneralFailure;
    }
}

Target resolve(const std::string& host) {
    Target target;
    target.address = ::inet_addr(host.c_str());
    if (target.address != 0xFFFFFFFFu)
        target.resolvedName = host;
    else if (!lookUp(host, target))
        return target;
    // addressText comes from the chosen address, so a mapped IPv6 address prints as dotted IPv4.
    sockaddr_storage peer{};
    socketAddress(target, peer);
    target.addressText = textOf(peer);
    target.resolved = true;
    return target;
}

// Negative sizes count as zero. For example, dataSize 10 gives the first 10 characters of the
// sentence, 50 gives all 45 followed by 5 spaces, and 0 gives an empty string.
std::string requestData(std::int32_t dataSize) {
    const std::size_t size = static_cast<std::size_t>(std::max(dataSize, 0));
    std::string data(size, ' ');
    const std::string_view sentence(kSentence);
    data.replace(0, std::min(size, sentence.size()),
                 sentence.substr(0, std::min(size, sentence.size())));
    return data;
}

// Byte 0 holds the type; the code (byte 1) and checksum (bytes 2-3) stay zero until summed.
// Identifier and sequence go big-endian at 4-5 and 6-7, and data starts at byte 8.
std::vector<unsigned char> requestPacket(int family, std::uint16_t identifier,
                                         std::uint16_t sequence, const std::string& data) {
    std::vector<unsigned char> packet(kHeader + data.size());
    const bool v6 = family == AF_INET6;
    packet[0] = v6 ? ICMP6_ECHO_REQUEST : ICMP_ECHO;
    packet[4] = static_cast<unsigned char>(identifier >> 8);
    packet[5] = static_cast<unsigned char>(identifier & 0xFF);
    packet[6] = static_cast<unsigned char>(sequence >> 8);
    packet[7] = static_cast<unsigned char>(sequence & 0xFF);
    std::memcpy(packet.data() + kHeader, data.data(), data.size());
    if (!v6) { // the kernel sums ICMPv6 itself, over a header it adds
        const std::uint16_t sum = checksum(packet.data(), packet.size());
        packet[2] = static_cast<unsigned char>(sum >> 8);
        packet[3] = static_cast<unsigned char>(sum & 0xFF);
    }
    return packet;
}

// Only the low byte of ttl is used, so 300 becomes 44. On IPv6 a resulting 0 returns false without
// setting anything; on IPv4 it is passed to the kernel as is. The && chain stops at the first
// failing option and leaves the later ones unset.
bool applyOptions(int socket, int family, std::uint32_t ttl) {
    const int hops = static_cast<int>(ttl & 0xFF);
    if (family == AF_INET6) {
        const int discovery = IPV6_PMTUDISC_DONT;
        return hops != 0 &&
               ::setsockopt(socket, IPPROTO_IPV6, IPV6_UNICAST_HOPS, &hops, sizeof hops) == 0 &&
               ::setsockopt(socket, IPPROTO_IPV6, IPV6_MTU_DISCOVER, &discovery,
                            sizeof discovery) == 0;
    }
    const int discovery = IP_PMTUDISC_DONT;
    return ::setsockopt(socket, IPPROTO_IP, IP_TTL, &hops, sizeof hops) == 0 &&
           ::setsockopt(socket, IPPROTO_IP, IP_MTU_DISCOVER, &discovery, sizeof discovery) == 0;
}

// to is cleared first, so the port and unused bytes are zero. An IPv6 target's stored sockaddr_in6
// is copied whole, scope id included.
socklen_t socketAddress(const Target& target, sockaddr_storage& to) {
    to = {};
    if (target.family == AF_INET6) {
        std::memcpy(&to, &target.address6, sizeof target.address6);
        return sizeof target.address6;
    }
    auto& v4 = reinterpret_cast<sockaddr_in&>(to);
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = target.address;
    return sizeof v4;
}

std::string textOf(const sockaddr_storage& peer) {
    // The buffer fits either family's text and starts zeroed, so a failed inet_ntop yields an
    // empty string.
    char text[INET6_ADDRSTRLEN] = {};
    if (peer.ss_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr, text,
                    sizeof text);
    else
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(peer).sin_addr, text,
                    sizeof text);
    return text;
}

// Copies the address bytes into an array so two addresses compare with ==.
Ipv6Bytes bytesOf(const in6_addr& address) {
    Ipv6Bytes bytes;
    std::memcpy(bytes.data(), &address, bytes.size());
    return bytes;
}

// Only addresses are compared, ignoring port and, on IPv6, scope id. A packet from a family other
// than the target's never matches.
bool isTarget(const Target& target, const sockaddr_storage& peer) {
    if (peer.ss_family == AF_INET6)
        return target.family == AF_INET6 &&
               bytesOf(reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr) ==
                   bytesOf(target.address6.sin6_addr);
    return peer.ss_family == AF_INET && target.family == AF_INET &&
           reinterpret_cast<const sockaddr_in&>(peer).sin_addr.s_addr == target.address;
}

// MSG_DONTWAIT makes an empty queue return at once with read false. The data read is the quoted
// request from its ICMP header, cut to the header plus 64 data bytes. When it is shorter than a
// header, the entry is read but gets no sequence and is not relevant.
QueuedError readErrorQueue(int socket) {
    QueuedError entry;
    unsigned char quoted[kHeader + 64] = {};
    unsigned char control[512] = {};
    iovec part{quoted, sizeof quoted};
    msghdr message{};
    message.msg_name = &entry.offender;
    message.msg_namelen = sizeof entry.offender;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t length = ::recvmsg(socket, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
    if (length < 0)
        return entry;
    entry.read = true;
    if (length < static_cast<ssize_t>(kHeader))
        return entry;
    // The sequence sits at bytes 6-7 of the quoted request, where requestPacket wrote it.
    entry.sequence = read16(quoted + 6);
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item != nullptr;
         item = CMSG_NXTHDR(&message, item)) {
        const bool v4 = item->cmsg_level == IPPROTO_IP && item->cmsg_type == IP_RECVERR;
        const bool v6 = item->cmsg_level == IPPROTO_IPV6 && item->cmsg_type == IPV6_RECVERR;
        if (!v4 && !v6)
            continue;
        sock_extended_err error{};
        // The report is copied out rather than read in place, so its alignment inside the control
        // buffer does not matter.
        std::memcpy(&error, CMSG_DATA(item), sizeof error);
        entry.relevant = true;
        if (error.ee_origin == SO_EE_ORIGIN_ICMP)
            entry.status = icmpErrorStatus(error.ee_type, error.ee_code);
        else if (error.ee_origin == SO_EE_ORIGIN_ICMP6)
            entry.status = icmp6ErrorStatus(error.ee_type, error.ee_code);
        else if (error.ee_origin == SO_EE_ORIGIN_LOCAL)
            entry.status = sendErrorStatus(static_cast<int>(error.ee_errno));
        else
            entry.relevant = false;
        // The first IP or IPv6 error report with a known origin decides the entry; reports of
        // other origins are skipped.
        if (entry.relevant)
            return entry;
    }
    return entry;
}

// steady_clock is not moved by wall-clock changes, so differences between two readings stay
// non-negative.
std::uint64_t monotonicMicroseconds() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

} // namespace tally::icmp
