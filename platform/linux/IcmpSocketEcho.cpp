/*
 * Sends one ICMP or ICMPv6 echo request at a time and waits for its answer, recording the outcome
 * in lastStatus_ and lastReply_. The constructor gives the object its own identifier and an IPv4
 * socket. sendEcho resolves the host when needed and reopens the socket when the target's family
 * differs. It then applies TTL and don't-fragment, sends, and lets awaitReply poll until the
 * deadline. Readable packets go through judge to the shared matcher and socket errors are read
 * from the error queue; packets belonging to other requests are dropped and waiting goes on.
 */
#include "platform/linux/IcmpSocketEcho.h"

#include "platform/IcmpStatus.h"
#include "platform/linux/IcmpReplyMatcher.h"

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace tally {

namespace {

constexpr std::uint32_t kDontFragment = 0x02;

// Sequence numbers are shared by every echo object of the process, so two
// requests in flight at the same time never carry the same number.
std::atomic<std::uint16_t> nextSequence{static_cast<std::uint16_t>(std::random_device{}())};
// Each echo object takes the next identifier; both counters start at a random value and wrap from
// 65535 to 0.
std::atomic<std::uint16_t> nextIdentifier{static_cast<std::uint16_t>(std::random_device{}())};

long long now() {
    return static_cast<long long>(icmp::monotonicMicroseconds());
}

} // namespace

IcmpSocketEcho::IcmpSocketEcho() {
    // Throws EchoSetupError when neither a ping nor a raw socket can be opened.
    identifier_ = nextIdentifier.fetch_add(1);
    if (const int error = openSocket(AF_INET); error != 0)
        throw EchoSetupError(icmp::noSocketMessage(error), icmp::isShortage(error));
}

// A ping socket of the family, else a raw one, in place of the socket open
// so far; 0 or the reason none could be opened.
int IcmpSocketEcho::openSocket(int family) {
    // The new socket is opened before the old one is closed, so on failure the socket and family
    // in use so far stay unchanged.
    const icmp::OpenedSocket opened = icmp::openSocket(family, identifier_);
    if (opened.fd < 0)
        return opened.error;
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = opened.fd;
    socketFamily_ = family;
    raw_ = opened.raw;
    return 0;
}

IcmpSocketEcho::~IcmpSocketEcho() {
    if (socket_ >= 0)
        ::close(socket_);
}

bool IcmpSocketEcho::hasPacketWaiting() const {
    pollfd watch{socket_, POLLIN, 0};
    // A zero time-out makes this a check that never blocks.
    return ::poll(&watch, 1, 0) > 0;
}

std::string IcmpSocketEcho::statusText() const {
    return IcmpStatus::text(lastStatus_);
}

void IcmpSocketEcho::setHost(const std::string& host) {
    // An unchanged host keeps its resolved address; a new one is resolved on the next sendEcho.
    if (host == host_)
        return;
    host_ = host;
    target_.resolved = false;
}

void IcmpSocketEcho::resolveHost() {
    target_ = icmp::resolve(host_);
    if (!target_.resolved)
        lastStatus_ = target_.status;
}

std::string IcmpSocketEcho::requestData() const {
    return icmp::requestData(dataSize_);
}

int IcmpSocketEcho::sendEcho() {
    // Each call starts from a clear status and reply, so a failure never leaves an earlier reply
    // visible; every failure path returns 0 with lastStatus_ set.
    lastStatus_ = 0;
    lastReply_ = {};
    if (!target_.resolved)
        resolveHost();
    // The kNoAddress test applies only to IPv4 targets.
    if (!target_.resolved || (target_.family == AF_INET && target_.address == kNoAddress)) {
        lastStatus_ = IcmpStatus::BadDestination;
        return 0;
    }
    if (dataSize_ < 0 || dataSize_ > icmp::kMaxDataSize) {
        lastStatus_ = IcmpStatus::BadRequest;
        return 0;
    }
    // Switching family replaces the socket, which then stays in that family for later echoes.
    if (target_.family != socketFamily_) {
        if (const int error = openSocket(target_.family); error != 0) {
            lastStatus_ = icmp::otherFamilySocketStatus(error);
            return 0;
        }
    }
    if (!applySocketOptions()) {
        lastStatus_ = IcmpStatus::BadOption;
        return 0;
    }
    // The sequence is drawn only after all checks pass; the start time is taken before sending, so
    // the round trip includes the send call.
    const std::uint16_t sequence = nextSequence.fetch_add(1);
    const long long startUs = now();
    if (!sendRequest(sequence))
        return 0;
    return awaitReply(sequence, startUs);
}

bool IcmpSocketEcho::applySocketOptions() {
    return icmp::applyOptions(socket_, socketFamily_, ttl_, (ipFlags_ & kDontFragment) != 0);
}

bool IcmpSocketEcho::sendRequest(std::uint16_t sequence) {
    const std::vector<unsigned char> packet =
        icmp::requestPacket(socketFamily_, identifier_, sequence, requestData());
    sockaddr_storage to{};
    const socklen_t length = icmp::socketAddress(target_, to);
    if (::sendto(socket_, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 length) < 0) {
        lastStatus_ = icmp::sendErrorStatus(errno);
        return false;
    }
    return true;
}

int IcmpSocketEcho::awaitReply(std::uint16_t sequence, long long startUs) {
    // timeOut_ is in milliseconds and the clock in microseconds: a 4000 ms time-out puts the
    // deadline 4,000,000 µs after startUs.
    const long long deadline = startUs + static_cast<long long>(timeOut_) * 1000;
    for (;;) {
        // Remaining time is rounded up to whole milliseconds, e.g. 1500 µs left gives 2, so the
        // wait ends only once the deadline has passed.
        const long long remaining = (deadline - now() + 999) / 1000;
        if (remaining <= 0) {
            lastStatus_ = IcmpStatus::RequestTimedOut;
            return 0;
        }
        pollfd watch{socket_, POLLIN, 0};
        // Each poll waits at most 60 seconds; the loop then recomputes what remains.
        const int ready = ::poll(&watch, 1, static_cast<int>(std::min(remaining, 60'000LL)));
        if (ready < 0 && errno != EINTR) {
            lastStatus_ = IcmpStatus::GeneralFailure;
            return 0;
        }
        // An interrupted poll or an empty wait goes back to the deadline check.
        if (ready <= 0)
            continue;
        Received got = Received::Nothing;
        // When both are flagged, the error queue is read first and the data waits for the next
        // poll.
        if ((watch.revents & POLLERR) != 0)
            got = readErrorQueue(sequence);
        else if ((watch.revents & POLLIN) != 0)
            got = readPacket(sequence, startUs);
        // Nothing, such as an unrelated packet, keeps waiting against the same deadline.
        if (got == Received::Reply)
            return 1;
        if (got == Received::Error)
            return 0;
    }
}

IcmpSocketEcho::Received IcmpSocketEcho::readPacket(std::uint16_t sequence, long long startUs) {
    // Room for our own reply behind the largest IPv4 header; longer packets
    // are someone else's and only their headers are looked at.
    const std::size_t room = 60 + icmp::kHeader + static_cast<std::size_t>(dataSize_) + 64;
    // The buffer only grows and is reused between calls.
    if (buffer_.size() < room)
        buffer_.resize(room);
    std::vector<unsigned char>& buffer = buffer_;
    sockaddr_storage from{};
    socklen_t fromLength = sizeof from;
    // MSG_DONTWAIT keeps the read from blocking if the packet is already gone; a datagram larger
    // than the buffer is cut to its size.
    const ssize_t length = ::recvfrom(socket_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                      reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (length <= 0)
        return Received::Nothing;
    const IcmpMatch match = judge(buffer.data(), static_cast<std::size_t>(length), from, sequence);
    if (match.kind == IcmpMatch::Kind::Reply) {
        // Only an IPv4 sender is stored as a number; for IPv6 it is 0 and only addressText holds
        // it.
        lastReply_.address =
            from.ss_family == AF_INET ? reinterpret_cast<sockaddr_in&>(from).sin_addr.s_addr : 0;
        lastReply_.addressText = icmp::textOf(from);
        lastReply_.status = IcmpStatus::Success;
        const long long elapsed = now() - startUs;
        lastReply_.roundTripMicroseconds = static_cast<std::uint32_t>(elapsed);
        // The millisecond figure truncates: 2345 µs is recorded as 2 ms.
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
    // A sender whose family differs from the socket's gets the default Foreign match.
    if (from.ss_family == AF_INET6 && socketFamily_ == AF_INET6)
        return matchIcmp6Packet(
            packet, length, icmp::bytesOf(reinterpret_cast<const sockaddr_in6&>(from).sin6_addr),
            {icmp::bytesOf(target_.address6.sin6_addr), identifier_, sequence}, raw_);
    if (from.ss_family == AF_INET && socketFamily_ == AF_INET)
        return matchIcmpPacket(packet, length,
                               reinterpret_cast<const sockaddr_in&>(from).sin_addr.s_addr,
                               {target_.address, identifier_, sequence}, raw_);
    return {};
}

IcmpSocketEcho::Received IcmpSocketEcho::readErrorQueue(std::uint16_t sequence) {
    const icmp::QueuedError entry = icmp::readErrorQueue(socket_);
    // An entry that is not relevant, names another offender or carries another sequence is ignored
    // and waiting goes on.
    if (!entry.relevant || !icmp::isTarget(target_, entry.offender) || entry.sequence != sequence)
        return Received::Nothing;
    lastStatus_ = entry.status;
    return Received::Error;
}

std::unique_ptr<IcmpEcho> IcmpSocketEchoFactory::create() const {
    // Each created echo has its own identifier and socket, and creating one can throw
    // EchoSetupError.
    return std::make_unique<IcmpSocketEcho>();
}

} // namespace tally
