#include "platform/linux/IcmpSocketEcho.h"

#include "platform/IcmpStatus.h"
#include "platform/linux/IcmpReplyMatcher.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <linux/errqueue.h>
#include <linux/filter.h>
#include <netdb.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <random>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace tally {

namespace {

static_assert(std::string_view(IcmpSocketEcho::kSentence).size() == 45);

constexpr std::size_t kIcmpHeader = 8;
constexpr std::int32_t kMaxDataSize = 65500;
constexpr std::uint32_t kDontFragment = 0x02;

// Sequence numbers are shared by every echo object of the process, so two
// requests in flight at the same time never carry the same number.
std::atomic<std::uint16_t> nextSequence{static_cast<std::uint16_t>(std::random_device{}())};
std::atomic<std::uint16_t> nextIdentifier{static_cast<std::uint16_t>(std::random_device{}())};

long long monotonicMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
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

// The system allows the socket but has none to spare right now.
bool isShortage(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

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

std::uint16_t read16(const unsigned char* at) {
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}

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

// Resolver failures in the numbering of the program's status table.
std::int32_t resolverStatus(int error) {
    switch (error) {
    case EAI_NONAME:
        return 11001;
    case EAI_NODATA:
        return 11004;
    case EAI_AGAIN:
        return 11002;
    default:
        return 11003;
    }
}

// A socket of the other family that cannot be opened once the first one
// could: a system without IPv6 cannot reach the host, else a local failure.
std::int32_t otherFamilySocketStatus(int error) {
    return error == EAFNOSUPPORT ? IcmpStatus::DestNetUnreachable : IcmpStatus::GeneralFailure;
}

Ipv6Bytes bytesOf(const in6_addr& address) {
    Ipv6Bytes bytes;
    std::memcpy(bytes.data(), &address, bytes.size());
    return bytes;
}

std::string textOf(const sockaddr_storage& peer) {
    char text[INET6_ADDRSTRLEN] = {};
    if (peer.ss_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr, text,
                    sizeof text);
    else
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(peer).sin_addr, text,
                    sizeof text);
    return text;
}

// A raw socket hears every echo request and reply on the host; a kernel
// filter lets through only replies carrying this object's identifier and
// error reports (whose quoted request the matcher judges), so other pings,
// large ones above all, cannot fill its queue and crowd out its own reply.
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
    const sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
    ::setsockopt(socket, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program);
}

// The first IPv4 entry, else the first IPv6 one, else none.
const addrinfo* preferredEntry(const addrinfo* found) {
    const addrinfo* firstIpv6 = nullptr;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET)
            return entry;
        if (entry->ai_family == AF_INET6 && firstIpv6 == nullptr)
            firstIpv6 = entry;
    }
    return firstIpv6;
}

} // namespace

IcmpSocketEcho::IcmpSocketEcho() {
    identifier_ = nextIdentifier.fetch_add(1);
    if (const int error = openSocket(AF_INET); error != 0)
        throw EchoSetupError(noSocketMessage(error), isShortage(error));
}

// A ping socket of the family, else a raw one, in place of the socket open
// so far; 0 or the reason none could be opened.
int IcmpSocketEcho::openSocket(int family) {
    const int protocol = family == AF_INET6 ? int{IPPROTO_ICMPV6} : int{IPPROTO_ICMP};
    bool raw = false;
    int opened = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, protocol);
    if (opened < 0) {
        opened = ::socket(family, SOCK_RAW | SOCK_CLOEXEC, protocol);
        raw = true;
        if (opened < 0)
            return errno;
    }
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = opened;
    socketFamily_ = family;
    raw_ = raw;
    const int on = 1;
    if (!raw_) // ICMP errors about our requests come through the error queue
        ::setsockopt(socket_, family == AF_INET6 ? IPPROTO_IPV6 : IPPROTO_IP,
                     family == AF_INET6 ? IPV6_RECVERR : IP_RECVERR, &on, sizeof on);
    else
        passOnlyOwnRepliesAndErrors(socket_, family, identifier_);
    return 0;
}

IcmpSocketEcho::~IcmpSocketEcho() {
    if (socket_ >= 0)
        ::close(socket_);
}

bool IcmpSocketEcho::hasPacketWaiting() const {
    pollfd watch{socket_, POLLIN, 0};
    return ::poll(&watch, 1, 0) > 0;
}

std::string IcmpSocketEcho::statusText() const {
    return IcmpStatus::text(lastStatus_);
}

void IcmpSocketEcho::setHost(const std::string& host) {
    if (host == host_)
        return;
    host_ = host;
    resolved_ = false;
}

void IcmpSocketEcho::resolveHost() {
    resolved_ = false;
    family_ = AF_INET;
    address_ = ::inet_addr(host_.c_str());
    if (address_ != kNoAddress)
        resolvedName_ = host_;
    else if (!lookUp())
        return;
    sockaddr_storage target{};
    if (family_ == AF_INET6) {
        std::memcpy(&target, &address6_, sizeof address6_);
    } else {
        target.ss_family = AF_INET;
        reinterpret_cast<sockaddr_in&>(target).sin_addr.s_addr = address_;
    }
    addressText_ = textOf(target);
    resolved_ = true;
}

// Asks the resolver (hosts file, DNS; IPv6 literals too) and takes the first
// IPv4 address, or the first IPv6 one when the name has no IPv4 address.
bool IcmpSocketEcho::lookUp() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_RAW;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    const int result = ::getaddrinfo(host_.c_str(), nullptr, &hints, &found);
    if (result != 0 || found == nullptr) {
        lastStatus_ = resolverStatus(result);
        return false;
    }
    const addrinfo* chosen = preferredEntry(found);
    if (chosen != nullptr) {
        takeAddress(*chosen->ai_addr);
        resolvedName_ = found->ai_canonname != nullptr ? found->ai_canonname : host_;
    } else {
        lastStatus_ = resolverStatus(EAI_NODATA);
    }
    ::freeaddrinfo(found);
    return chosen != nullptr;
}

// An IPv4-mapped IPv6 address (::ffff:a.b.c.d) is pinged as its IPv4 address.
void IcmpSocketEcho::takeAddress(const sockaddr& address) {
    if (address.sa_family == AF_INET) {
        address_ = reinterpret_cast<const sockaddr_in&>(address).sin_addr.s_addr;
        return;
    }
    std::memcpy(&address6_, &address, sizeof address6_);
    const unsigned char* bytes = address6_.sin6_addr.s6_addr;
    constexpr unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::memcmp(bytes, kMappedPrefix, sizeof kMappedPrefix) == 0)
        std::memcpy(&address_, bytes + sizeof kMappedPrefix, sizeof address_);
    else
        family_ = AF_INET6;
}

std::string IcmpSocketEcho::requestData() const {
    const std::size_t size = static_cast<std::size_t>(std::max(dataSize_, 0));
    std::string data(size, ' ');
    const std::string_view sentence(kSentence);
    data.replace(0, std::min(size, sentence.size()),
                 sentence.substr(0, std::min(size, sentence.size())));
    return data;
}

int IcmpSocketEcho::sendEcho() {
    lastStatus_ = 0;
    lastReply_ = {};
    if (!resolved_)
        resolveHost();
    if (!resolved_ || (family_ == AF_INET && address_ == kNoAddress)) {
        lastStatus_ = IcmpStatus::BadDestination;
        return 0;
    }
    if (dataSize_ < 0 || dataSize_ > kMaxDataSize) {
        lastStatus_ = IcmpStatus::BadRequest;
        return 0;
    }
    if (family_ != socketFamily_) {
        if (const int error = openSocket(family_); error != 0) {
            lastStatus_ = otherFamilySocketStatus(error);
            return 0;
        }
    }
    if (!applySocketOptions()) {
        lastStatus_ = IcmpStatus::BadOption;
        return 0;
    }
    const std::uint16_t sequence = nextSequence.fetch_add(1);
    const long long startUs = monotonicMicroseconds();
    if (!sendRequest(sequence))
        return 0;
    return awaitReply(sequence, startUs);
}

bool IcmpSocketEcho::applySocketOptions() {
    const int ttl = static_cast<int>(ttl_ & 0xFF);
    const bool dontFragment = (ipFlags_ & kDontFragment) != 0;
    if (socketFamily_ == AF_INET6) {
        const int discovery = dontFragment ? IPV6_PMTUDISC_DO : IPV6_PMTUDISC_DONT;
        return ttl != 0 &&
               ::setsockopt(socket_, IPPROTO_IPV6, IPV6_UNICAST_HOPS, &ttl, sizeof ttl) == 0 &&
               ::setsockopt(socket_, IPPROTO_IPV6, IPV6_MTU_DISCOVER, &discovery,
                            sizeof discovery) == 0;
    }
    const int discovery = dontFragment ? IP_PMTUDISC_DO : IP_PMTUDISC_DONT;
    return ::setsockopt(socket_, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl) == 0 &&
           ::setsockopt(socket_, IPPROTO_IP, IP_MTU_DISCOVER, &discovery, sizeof discovery) == 0;
}

bool IcmpSocketEcho::sendRequest(std::uint16_t sequence) {
    const std::string data = requestData();
    std::vector<unsigned char> packet(kIcmpHeader + data.size());
    const bool v6 = socketFamily_ == AF_INET6;
    packet[0] = v6 ? ICMP6_ECHO_REQUEST : ICMP_ECHO;
    packet[4] = static_cast<unsigned char>(identifier_ >> 8);
    packet[5] = static_cast<unsigned char>(identifier_ & 0xFF);
    packet[6] = static_cast<unsigned char>(sequence >> 8);
    packet[7] = static_cast<unsigned char>(sequence & 0xFF);
    std::memcpy(packet.data() + kIcmpHeader, data.data(), data.size());
    if (!v6) { // the kernel sums ICMPv6 itself, over a header it adds
        const std::uint16_t sum = checksum(packet.data(), packet.size());
        packet[2] = static_cast<unsigned char>(sum >> 8);
        packet[3] = static_cast<unsigned char>(sum & 0xFF);
    }

    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address_;
    const sockaddr* to = v6 ? reinterpret_cast<const sockaddr*>(&address6_)
                            : reinterpret_cast<const sockaddr*>(&target);
    const ssize_t sent = ::sendto(socket_, packet.data(), packet.size(), 0, to,
                                  v6 ? sizeof address6_ : sizeof target);
    if (sent < 0) {
        lastStatus_ = sendErrorStatus(errno);
        return false;
    }
    return true;
}

int IcmpSocketEcho::awaitReply(std::uint16_t sequence, long long startUs) {
    const long long deadline = startUs + static_cast<long long>(timeOut_) * 1000;
    for (;;) {
        const long long remaining = (deadline - monotonicMicroseconds() + 999) / 1000;
        if (remaining <= 0) {
            lastStatus_ = IcmpStatus::RequestTimedOut;
            return 0;
        }
        pollfd watch{socket_, POLLIN, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(std::min(remaining, 60'000LL)));
        if (ready < 0 && errno != EINTR) {
            lastStatus_ = IcmpStatus::GeneralFailure;
            return 0;
        }
        if (ready <= 0)
            continue;
        Received got = Received::Nothing;
        if ((watch.revents & POLLERR) != 0)
            got = readErrorQueue(sequence);
        else if ((watch.revents & POLLIN) != 0)
            got = readPacket(sequence, startUs);
        if (got == Received::Reply)
            return 1;
        if (got == Received::Error)
            return 0;
    }
}

IcmpSocketEcho::Received IcmpSocketEcho::readPacket(std::uint16_t sequence, long long startUs) {
    // Room for our own reply behind the largest IPv4 header; longer packets
    // are someone else's and only their headers are looked at.
    const std::size_t room = 60 + kIcmpHeader + static_cast<std::size_t>(dataSize_) + 64;
    if (buffer_.size() < room)
        buffer_.resize(room);
    std::vector<unsigned char>& buffer = buffer_;
    sockaddr_storage from{};
    socklen_t fromLength = sizeof from;
    const ssize_t length = ::recvfrom(socket_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                      reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (length <= 0)
        return Received::Nothing;
    const IcmpMatch match = judge(buffer.data(), static_cast<std::size_t>(length), from, sequence);
    if (match.kind == IcmpMatch::Kind::Reply) {
        lastReply_.address =
            from.ss_family == AF_INET ? reinterpret_cast<sockaddr_in&>(from).sin_addr.s_addr : 0;
        lastReply_.addressText = textOf(from);
        lastReply_.status = IcmpStatus::Success;
        const long long elapsed = monotonicMicroseconds() - startUs;
        lastReply_.roundTripMicroseconds = static_cast<std::uint32_t>(elapsed);
        lastReply_.roundTripTime = static_cast<std::uint32_t>(elapsed / 1000);
        lastReply_.dataSize = match.dataSize;
        lastStatus_ = IcmpStatus::Success;
        return Received::Reply;
    }
    if (match.kind == IcmpMatch::Kind::Error) {
        lastStatus_ = match.status;
        return Received::Error;
    }
    return Received::Nothing;
}

IcmpMatch IcmpSocketEcho::judge(const unsigned char* packet, std::size_t length,
                                const sockaddr_storage& from, std::uint16_t sequence) const {
    if (from.ss_family == AF_INET6 && socketFamily_ == AF_INET6)
        return matchIcmp6Packet(packet, length,
                                bytesOf(reinterpret_cast<const sockaddr_in6&>(from).sin6_addr),
                                {bytesOf(address6_.sin6_addr), identifier_, sequence}, raw_);
    if (from.ss_family == AF_INET && socketFamily_ == AF_INET)
        return matchIcmpPacket(packet, length,
                               reinterpret_cast<const sockaddr_in&>(from).sin_addr.s_addr,
                               {address_, identifier_, sequence}, raw_);
    return {};
}

bool IcmpSocketEcho::isTarget(const sockaddr_storage& peer) const {
    if (peer.ss_family == AF_INET6)
        return family_ == AF_INET6 &&
               bytesOf(reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr) ==
                   bytesOf(address6_.sin6_addr);
    return peer.ss_family == AF_INET && family_ == AF_INET &&
           reinterpret_cast<const sockaddr_in&>(peer).sin_addr.s_addr == address_;
}

IcmpSocketEcho::Received IcmpSocketEcho::readErrorQueue(std::uint16_t sequence) {
    unsigned char quoted[kIcmpHeader + 64] = {};
    unsigned char control[512] = {};
    sockaddr_storage offender{};
    iovec part{quoted, sizeof quoted};
    msghdr message{};
    message.msg_name = &offender;
    message.msg_namelen = sizeof offender;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t length = ::recvmsg(socket_, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
    if (length < static_cast<ssize_t>(kIcmpHeader))
        return Received::Nothing;
    if (!isTarget(offender) || read16(quoted + 6) != sequence)
        return Received::Nothing;
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item != nullptr;
         item = CMSG_NXTHDR(&message, item)) {
        const bool v4 = item->cmsg_level == IPPROTO_IP && item->cmsg_type == IP_RECVERR;
        const bool v6 = item->cmsg_level == IPPROTO_IPV6 && item->cmsg_type == IPV6_RECVERR;
        if (!v4 && !v6)
            continue;
        sock_extended_err error{};
        std::memcpy(&error, CMSG_DATA(item), sizeof error);
        if (error.ee_origin == SO_EE_ORIGIN_ICMP) {
            lastStatus_ = icmpErrorStatus(error.ee_type, error.ee_code);
            return Received::Error;
        }
        if (error.ee_origin == SO_EE_ORIGIN_ICMP6) {
            lastStatus_ = icmp6ErrorStatus(error.ee_type, error.ee_code);
            return Received::Error;
        }
        if (error.ee_origin == SO_EE_ORIGIN_LOCAL) {
            lastStatus_ = sendErrorStatus(static_cast<int>(error.ee_errno));
            return Received::Error;
        }
    }
    return Received::Nothing;
}

std::unique_ptr<IcmpEcho> IcmpSocketEchoFactory::create() const {
    return std::make_unique<IcmpSocketEcho>();
}

} // namespace tally
