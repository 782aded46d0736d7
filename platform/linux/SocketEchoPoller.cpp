#include "platform/linux/SocketEchoPoller.h"

#include "platform/IcmpStatus.h"
#include "platform/linux/IcmpReplyMatcher.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <poll.h>
#include <random>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tally {

namespace {

EchoOutcome failed(std::int32_t status) {
    EchoOutcome outcome;
    outcome.errorText = IcmpStatus::text(status);
    return outcome;
}

EchoOutcome shortage(std::string why) {
    EchoOutcome outcome;
    outcome.shortage = std::move(why);
    return outcome;
}

void closeSocket(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

SocketEchoPoller::~SocketEchoPoller() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        if (wake_ >= 0)
            ::eventfd_write(wake_, 1);
    }
    if (thread_.joinable())
        thread_.join();
    std::vector<Queued> left;
    {
        const std::lock_guard lock(mutex_);
        left.swap(queue_);
    }
    finishAll(left, "pinging stopped");
    for (std::size_t i = inFlight_.size(); i > 0; --i)
        finish(i - 1, shortage("pinging stopped"));
    tellCompleted();
    closeSocket(v4_.fd);
    closeSocket(v6_.fd);
    closeSocket(wake_);
}

void SocketEchoPoller::submit(EchoRequest request, Done done) {
    std::string failure;
    {
        const std::lock_guard lock(mutex_);
        if (!stopping_ && startThread(failure)) {
            // Only a thread waiting in poll needs waking; an awake one takes
            // the queue before it waits again.
            if (asleep_) {
                ::eventfd_write(wake_, 1);
                asleep_ = false;
            }
            queue_.push_back({std::move(request), std::move(done)});
            return;
        }
    }
    done(shortage(failure.empty() ? "pinging stopped" : failure));
}

// Under the lock. A thread that ended for want of work is joined first: it
// touches nothing of the poller once it has said so under the lock.
bool SocketEchoPoller::startThread(std::string& failure) {
    if (running_)
        return true;
    if (thread_.joinable())
        thread_.join();
    if (wake_ < 0)
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        failure = std::string("no descriptor to ping with: ") + std::strerror(errno);
        return false;
    }
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::exception& error) {
        failure = std::string("no thread to ping on: ") + error.what();
        return false;
    }
    running_ = true;
    asleep_ = false;
    return true;
}

// After an idle spell: ends the thread unless a request came meanwhile. Its
// sockets go with it; the next thread opens its own.
bool SocketEchoPoller::retireWhenIdle() {
    if (!inFlight_.empty())
        return false;
    {
        const std::lock_guard lock(mutex_);
        if (!queue_.empty() || stopping_)
            return false;
        running_ = false;
    }
    closeSocket(v4_.fd);
    closeSocket(v6_.fd);
    v4_ = {};
    v6_ = {};
    return true;
}

// False once stopping: what is queued then stays for the destructor. With
// nothing queued the thread is about to wait, and a request must wake it.
bool SocketEchoPoller::takeQueued(std::vector<Queued>& taken) {
    const std::lock_guard lock(mutex_);
    if (stopping_)
        return false;
    taken.swap(queue_);
    asleep_ = taken.empty();
    return true;
}

void SocketEchoPoller::run() {
    std::random_device random;
    identifier_ = static_cast<std::uint16_t>(random());
    nextSequence_ = static_cast<std::uint16_t>(random());
    std::vector<Queued> taken;
    for (;;) {
        if (!takeQueued(taken))
            break; // the destructor ends what is left
        // Having sent, the thread only looks at what is there and comes back
        // for requests queued meanwhile, which did not wake it.
        const bool sent = !taken.empty();
        for (Queued& queued : taken)
            send(queued);
        taken.clear();
        pollfd watch[3] = {{wake_, POLLIN, 0}, {v4_.fd, POLLIN, 0}, {v6_.fd, POLLIN, 0}};
        const int ready = ::poll(watch, 3, sent ? 0 : pollTimeoutMs());
        if (ready == 0 && !sent && retireWhenIdle())
            return;
        if (ready > 0) {
            eventfd_t ignored = 0;
            if ((watch[0].revents & POLLIN) != 0)
                ::eventfd_read(wake_, &ignored);
            if ((watch[1].revents & POLLERR) != 0)
                readErrorQueue(v4_);
            if ((watch[1].revents & POLLIN) != 0)
                readPackets(v4_, AF_INET);
            if ((watch[2].revents & POLLERR) != 0)
                readErrorQueue(v6_);
            if ((watch[2].revents & POLLIN) != 0)
                readPackets(v6_, AF_INET6);
        }
        expire();
        tellCompleted();
    }
}

int SocketEchoPoller::pollTimeoutMs() const {
    if (inFlight_.empty())
        return static_cast<int>(idleEnd_.count());
    std::uint64_t first = inFlight_.front().deadlineUs;
    for (const InFlight& request : inFlight_)
        first = std::min(first, request.deadlineUs);
    const std::uint64_t now = icmp::monotonicMicroseconds();
    if (first <= now)
        return 0;
    return static_cast<int>(std::min<std::uint64_t>((first - now + 999) / 1000, 60'000));
}

// As a fresh echo object would: the IPv4 socket first, so a system that
// allows no pinging says so whatever the host.
void SocketEchoPoller::send(Queued& queued) {
    const EchoRequest& request = queued.request;
    EchoOutcome unsent;
    if (!openFamily(AF_INET, v4_, unsent)) {
        queued.done(std::move(unsent));
        return;
    }
    icmp::Target target = icmp::resolve(request.host);
    if (!target.resolved || (target.family == AF_INET && target.address == IcmpEcho::kNoAddress)) {
        queued.done(failed(IcmpStatus::BadDestination));
        return;
    }
    if (request.dataSize < 0 || request.dataSize > icmp::kMaxDataSize) {
        queued.done(failed(IcmpStatus::BadRequest));
        return;
    }
    FamilySocket& socket = target.family == AF_INET6 ? v6_ : v4_;
    if (!openFamily(target.family, socket, unsent)) {
        queued.done(std::move(unsent));
        return;
    }
    if (socket.ttl != request.ttl) {
        if (!icmp::applyOptions(socket.fd, target.family, request.ttl, false)) {
            queued.done(failed(IcmpStatus::BadOption));
            return;
        }
        socket.ttl = request.ttl;
    }
    const std::uint16_t sequence = nextSequence_++;
    const std::vector<unsigned char> packet = icmp::requestPacket(
        target.family, identifier_, sequence, icmp::requestData(request.dataSize));
    sockaddr_storage to{};
    const socklen_t length = icmp::socketAddress(target, to);
    const std::uint64_t startUs = icmp::monotonicMicroseconds();
    const auto sendOnce = [&] {
        return ::sendto(socket.fd, packet.data(), packet.size(), 0,
                        reinterpret_cast<const sockaddr*>(&to), length) >= 0;
    };
    // An error report about an earlier request stays pending on the socket
    // (its details wait in the error queue) and fails the next send, which
    // clears it: only a second failure is this request's own.
    if (!sendOnce() && !sendOnce()) {
        queued.done(failed(icmp::sendErrorStatus(errno)));
        return;
    }
    const std::size_t room = 60 + icmp::kHeader + static_cast<std::size_t>(request.dataSize) + 64;
    if (buffer_.size() < room)
        buffer_.resize(room);
    inFlight_.push_back({std::move(queued.done), std::move(target), sequence, startUs,
                         startUs + std::uint64_t{request.timeOutMs} * 1000});
}

bool SocketEchoPoller::openFamily(int family, FamilySocket& socket, EchoOutcome& failure) {
    if (socket.fd >= 0)
        return true;
    const icmp::OpenedSocket opened = icmp::openSocket(family, identifier_);
    if (opened.fd >= 0) {
        socket = {opened.fd, opened.raw, 0};
        return true;
    }
    const std::string why = icmp::noSocketMessage(opened.error);
    if (family == AF_INET6)
        failure = failed(icmp::otherFamilySocketStatus(opened.error));
    else if (icmp::isShortage(opened.error))
        failure.shortage = why;
    else
        failure.setupError = why;
    return false;
}

void SocketEchoPoller::readPackets(FamilySocket& socket, int family) {
    for (;;) {
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        const ssize_t length = ::recvfrom(socket.fd, buffer_.data(), buffer_.size(), MSG_DONTWAIT,
                                          reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (length < 0)
            return;
        if (from.ss_family == family)
            judge(buffer_.data(), static_cast<std::size_t>(length), from, socket.raw);
    }
}

void SocketEchoPoller::judge(const unsigned char* packet, std::size_t length,
                             const sockaddr_storage& from, bool raw) {
    for (std::size_t i = 0; i < inFlight_.size(); ++i) {
        const InFlight& request = inFlight_[i];
        if (request.target.family != from.ss_family)
            continue;
        const IcmpMatch match =
            from.ss_family == AF_INET6
                ? matchIcmp6Packet(
                      packet, length,
                      icmp::bytesOf(reinterpret_cast<const sockaddr_in6&>(from).sin6_addr),
                      {icmp::bytesOf(request.target.address6.sin6_addr), identifier_,
                       request.sequence},
                      raw)
                : matchIcmpPacket(packet, length,
                                  reinterpret_cast<const sockaddr_in&>(from).sin_addr.s_addr,
                                  {request.target.address, identifier_, request.sequence}, raw);
        if (match.kind == IcmpMatch::Kind::Foreign)
            continue;
        EchoOutcome outcome;
        if (match.kind == IcmpMatch::Kind::Error) {
            outcome = failed(match.status);
        } else {
            const std::uint64_t elapsed = icmp::monotonicMicroseconds() - request.startUs;
            outcome.answered = true;
            outcome.reply.address = from.ss_family == AF_INET
                                        ? reinterpret_cast<const sockaddr_in&>(from).sin_addr.s_addr
                                        : 0;
            outcome.reply.addressText = icmp::textOf(from);
            outcome.reply.status = IcmpStatus::Success;
            outcome.reply.roundTripMicroseconds = static_cast<std::uint32_t>(elapsed);
            outcome.reply.roundTripTime = static_cast<std::uint32_t>(elapsed / 1000);
            outcome.reply.dataSize = match.dataSize;
        }
        finish(i, std::move(outcome));
        return;
    }
}

void SocketEchoPoller::readErrorQueue(const FamilySocket& socket) {
    for (;;) {
        const icmp::QueuedError entry = icmp::readErrorQueue(socket.fd);
        if (!entry.read)
            return;
        if (!entry.relevant)
            continue;
        for (std::size_t i = 0; i < inFlight_.size(); ++i) {
            if (inFlight_[i].sequence == entry.sequence &&
                icmp::isTarget(inFlight_[i].target, entry.offender)) {
                finish(i, failed(entry.status));
                break;
            }
        }
    }
}

void SocketEchoPoller::expire() {
    const std::uint64_t now = icmp::monotonicMicroseconds();
    for (std::size_t i = inFlight_.size(); i > 0; --i) {
        if (inFlight_[i - 1].deadlineUs <= now)
            finish(i - 1, failed(IcmpStatus::RequestTimedOut));
    }
}

// Swaps the request out with the last one: the order of requests in flight
// does not matter. Its caller is told once the thread has read everything
// there is to read, so that the results of a round reach their receivers
// together.
void SocketEchoPoller::finish(std::size_t index, EchoOutcome outcome) {
    completed_.push_back({std::move(inFlight_[index].done), std::move(outcome)});
    inFlight_[index] = std::move(inFlight_.back());
    inFlight_.pop_back();
}

void SocketEchoPoller::tellCompleted() {
    for (Completed& request : completed_)
        request.done(std::move(request.outcome));
    completed_.clear();
}

void SocketEchoPoller::finishAll(std::vector<Queued>& queued, const std::string& why) {
    for (Queued& request : queued)
        request.done(shortage(why));
    queued.clear();
}

} // namespace tally
