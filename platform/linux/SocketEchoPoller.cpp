#include "platform/linux/SocketEchoPoller.h"

#include "platform/IcmpStatus.h"
#include "platform/linux/IcmpReplyMatcher.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

#include <QSocketNotifier>

namespace tally {

namespace {

// Packets read in one go before the event loop gets a turn: a flood of
// foreign traffic on a raw socket must not hold the window.
constexpr int kReadBudget = 256;

EchoOutcome failed(std::int32_t status, std::string reason = {}) {
    EchoOutcome outcome;
    outcome.errorText = IcmpStatus::text(status);
    outcome.reason = reason.empty() ? IcmpStatus::failureReason(status) : std::move(reason);
    return outcome;
}

std::uint64_t deadlineOf(const EchoRequest& request, std::uint64_t startUs) {
    return startUs + std::uint64_t{request.timeOutMs} * 1000;
}

EchoOutcome shortage(std::string why) {
    EchoOutcome outcome;
    outcome.shortage = std::move(why);
    return outcome;
}

// Literal addresses need no resolver, so they never wait on one.
bool isLiteralAddress(const std::string& host) {
    in_addr v4{};
    in6_addr v6{};
    return ::inet_pton(AF_INET, host.c_str(), &v4) == 1 ||
           ::inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

std::uint64_t microsecondsOf(const timespec& time) {
    return static_cast<std::uint64_t>(time.tv_sec) * 1'000'000u +
           static_cast<std::uint64_t>(time.tv_nsec) / 1000u;
}

std::uint64_t realtimeMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return microsecondsOf(now);
}

// Now on both clocks at one instant: a thread preempted between the two
// readings would shift every arrival by the pause, so a pair read too far
// apart is read again.
struct ClockPair {
    std::uint64_t monotonicUs = 0;
    std::uint64_t realUs = 0;
};
ClockPair clocksNow() {
    ClockPair best;
    std::uint64_t widest = UINT64_MAX;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::uint64_t before = icmp::monotonicMicroseconds();
        const std::uint64_t real = realtimeMicroseconds();
        const std::uint64_t after = icmp::monotonicMicroseconds();
        if (after - before < widest) {
            widest = after - before;
            best = {before + (after - before) / 2, real};
        }
        if (widest <= 2)
            break;
    }
    return best;
}

// When the kernel took the packet in: its stamp, on the wall clock, and the
// same moment on the monotonic clock, the stamp's age taken off now.
struct Arrival {
    std::uint64_t monotonicUs = 0;
    std::uint64_t stampRealUs = 0; // 0 without a usable stamp
};
Arrival arrivalOf(const msghdr& message, const ClockPair& now) {
    const std::uint64_t nowUs = now.monotonicUs;
    const std::uint64_t nowRealUs = now.realUs;
    for (const cmsghdr* item = CMSG_FIRSTHDR(&message); item != nullptr;
         item = CMSG_NXTHDR(const_cast<msghdr*>(&message), const_cast<cmsghdr*>(item))) {
        if (item->cmsg_level != SOL_SOCKET || item->cmsg_type != SCM_TIMESTAMPNS)
            continue;
        timespec stamp{};
        std::memcpy(&stamp, CMSG_DATA(item), sizeof stamp);
        const std::uint64_t stampUs = microsecondsOf(stamp);
        // A wall clock set back meanwhile makes the age meaningless.
        if (stampUs > nowRealUs || nowRealUs - stampUs > nowUs)
            return {nowUs, 0};
        return {nowUs - (nowRealUs - stampUs), stampUs};
    }
    return {nowUs, 0};
}

// The round trip from the send to the kernel's stamp, both on the wall
// clock: taking the stamp over to the monotonic clock is a few microseconds
// off, as much as a reply on loopback takes. Without a stamp, or with a wall
// clock moved meanwhile, it is the time on the monotonic clock.
std::uint64_t roundTripOf(std::uint64_t startUs, std::uint64_t startRealUs,
                          const Arrival& arrival) {
    const std::uint64_t monotonic =
        arrival.monotonicUs > startUs ? arrival.monotonicUs - startUs : 0;
    if (arrival.stampRealUs < startRealUs || startRealUs == 0)
        return monotonic;
    const std::uint64_t real = arrival.stampRealUs - startRealUs;
    constexpr std::uint64_t kClocksApartUs = 1000;
    return real > monotonic + kClocksApartUs ? monotonic : real;
}

void closeDescriptor(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

// What a look-up thread hands its answer to. The receiver is cleared under
// the lock when the poller goes, so a late answer finds nobody.
struct SocketEchoPoller::LookupMailbox {
    std::mutex mutex;
    QObject* receiver = nullptr;
};

SocketEchoPoller::SocketEchoPoller(std::shared_ptr<NameLookups> lookups)
    : lookups_(std::move(lookups)), mailbox_(std::make_shared<LookupMailbox>()) {
    std::random_device random;
    identifier_ = static_cast<std::uint16_t>(random());
    nextSequence_ = static_cast<std::uint16_t>(random());
    mailbox_->receiver = &context_;
    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline_, &QTimer::timeout, &context_, [this] { serviceSockets(); });
    EchoOutcome toldLater;
    openFamily(AF_INET, v4_, toldLater);
    openFamily(AF_INET6, v6_, toldLater);
}

SocketEchoPoller::~SocketEchoPoller() {
    {
        const std::lock_guard lock(mailbox_->mutex);
        mailbox_->receiver = nullptr;
    }
    deadline_.stop();
    closeSockets();
    for (InFlight& request : inFlight_)
        complete(std::move(request.done), shortage("pinging stopped"));
    inFlight_.clear();
    for (Outgoing& request : held_)
        complete(std::move(request.done), shortage("pinging stopped"));
    held_.clear();
    for (auto& [host, lookup] : lookingUp_) {
        lookups_->cancel(lookup.ticket);
        for (Waiting& request : lookup.waiting)
            complete(std::move(request.done), shortage("pinging stopped"));
    }
    lookingUp_.clear();
    tellCompleted();
}

void SocketEchoPoller::submit(EchoRequest request, Done done) {
    if (const icmp::Target* target = literalTarget(request.host)) {
        if (holding_) {
            if (auto outgoing = prepare(request, done, *target, {}))
                held_.push_back(std::move(*outgoing));
        } else {
            const std::uint64_t now = icmp::monotonicMicroseconds();
            send(request, done, *target, now, deadlineOf(request, now));
        }
    } else {
        lookUp(std::move(request), std::move(done));
    }
    tellCompleted();
    if (!holding_)
        rearm();
}

void SocketEchoPoller::holdSends() {
    holding_ = true;
}

// Each request's round trip and time-out count from its own send.
void SocketEchoPoller::sendHeld() {
    holding_ = false;
    std::vector<Outgoing> held;
    held.swap(held_);
    inFlight_.reserve(inFlight_.size() + held.size());
    for (Outgoing& outgoing : held) {
        const std::uint64_t now = icmp::monotonicMicroseconds();
        transmit(outgoing, now, now + std::uint64_t{outgoing.timeOutMs} * 1000);
    }
    tellCompleted();
    rearm();
}

// A literal address reads the same every time: its target is worked out
// once, not on every send of every cycle. The table is emptied when full,
// so addresses no longer checked do not pile up.
const icmp::Target* SocketEchoPoller::literalTarget(const std::string& host) {
    const auto known = literalTargets_.find(host);
    if (known != literalTargets_.end())
        return &known->second;
    if (!isLiteralAddress(host))
        return nullptr;
    if (literalTargets_.size() >= kLiteralTargetsKept)
        literalTargets_.clear();
    return &literalTargets_.emplace(host, icmp::resolve(host)).first->second;
}

// Requests for a name already being looked up wait for the same answer;
// each keeps its own deadline.
void SocketEchoPoller::lookUp(EchoRequest request, Done done) {
    const std::string host = request.host;
    const std::uint64_t deadlineUs = deadlineOf(request, icmp::monotonicMicroseconds());
    const auto found = lookingUp_.find(host);
    if (found != lookingUp_.end()) {
        found->second.waiting.push_back({std::move(request), std::move(done), deadlineUs});
        return;
    }
    LookingUp& lookup = lookingUp_[host];
    lookup.waiting.push_back({std::move(request), std::move(done), deadlineUs});
    // The answer may come at once (a name kept) or from a look-up thread:
    // either way it is taken from the event loop.
    lookup.ticket =
        lookups_->lookUp(host, [mailbox = mailbox_, host, this](const NameLookups::Answer& answer) {
            const std::lock_guard lock(mailbox->mutex);
            if (mailbox->receiver != nullptr)
                QMetaObject::invokeMethod(
                    mailbox->receiver, [this, host, answer] { lookedUp(host, answer); },
                    Qt::QueuedConnection);
        });
}

void SocketEchoPoller::lookedUp(const std::string& host, const NameLookups::Answer& answer) {
    const auto found = lookingUp_.find(host);
    if (found == lookingUp_.end())
        return; // given up on meanwhile
    std::vector<Waiting> waiting = std::move(found->second.waiting);
    lookingUp_.erase(found);
    const icmp::Target target =
        answer.addresses.empty() ? icmp::Target{} : icmp::resolve(answer.addresses.front());
    for (Waiting& request : waiting) {
        if (answer.addresses.empty())
            complete(std::move(request.done),
                     failed(IcmpStatus::BadDestination,
                            answer.notFound ? "name not found"
                                            : "name look-up failed (" + answer.error + ")"));
        else
            send(request.request, request.done, target, icmp::monotonicMicroseconds(),
                 request.deadlineUs, host);
    }
    tellCompleted();
    rearm();
}

void SocketEchoPoller::send(const EchoRequest& request, Done& done, icmp::Target target,
                            std::uint64_t startUs, std::uint64_t deadlineUs, std::string name) {
    if (auto outgoing = prepare(request, done, std::move(target), std::move(name)))
        transmit(*outgoing, startUs, deadlineUs);
}

// The IPv4 socket first, so a system that allows no pinging says so
// whatever the host.
std::optional<SocketEchoPoller::Outgoing> SocketEchoPoller::prepare(const EchoRequest& request,
                                                                    Done& done, icmp::Target target,
                                                                    std::string name) {
    const auto refuse = [&done, this](EchoOutcome outcome) {
        complete(std::move(done), std::move(outcome));
        return std::optional<Outgoing>{};
    };
    EchoOutcome unsent;
    if (!openFamily(AF_INET, v4_, unsent))
        return refuse(std::move(unsent));
    if (!target.resolved || (target.family == AF_INET && target.address == icmp::kNoAddress))
        return refuse(failed(IcmpStatus::BadDestination));
    if (request.dataSize < 0 || request.dataSize > icmp::kMaxDataSize)
        return refuse(failed(IcmpStatus::BadRequest));
    FamilySocket& socket = target.family == AF_INET6 ? v6_ : v4_;
    if (!openFamily(target.family, socket, unsent))
        return refuse(std::move(unsent));
    const std::uint16_t sequence = nextSequence_++;
    std::vector<unsigned char> packet = icmp::requestPacket(target.family, identifier_, sequence,
                                                            icmp::requestData(request.dataSize));
    const std::size_t room = 60 + icmp::kHeader + static_cast<std::size_t>(request.dataSize) + 64;
    if (buffer_.size() < room)
        buffer_.resize(room);
    Outgoing outgoing{.done = std::move(done),
                      .target = std::move(target),
                      .name = std::move(name),
                      .socket = &socket,
                      .packet = std::move(packet),
                      .sequence = sequence,
                      .ttl = request.ttl,
                      .timeOutMs = request.timeOutMs};
    outgoing.toLength = icmp::socketAddress(outgoing.target, outgoing.to);
    return outgoing;
}

void SocketEchoPoller::transmit(Outgoing& outgoing, std::uint64_t startUs,
                                std::uint64_t deadlineUs) {
    FamilySocket& socket = *outgoing.socket;
    if (socket.ttl != outgoing.ttl) {
        if (!icmp::applyOptions(socket.fd, outgoing.target.family, outgoing.ttl))
            return complete(std::move(outgoing.done), failed(IcmpStatus::BadOption));
        socket.ttl = outgoing.ttl;
    }
    const auto sendOnce = [&] {
        return ::sendto(socket.fd, outgoing.packet.data(), outgoing.packet.size(), MSG_DONTWAIT,
                        reinterpret_cast<const sockaddr*>(&outgoing.to), outgoing.toLength) >= 0;
    };
    // An error report about an earlier request stays pending on the socket
    // (its details wait in the error queue) and fails the next send, which
    // clears it: only a second failure is this request's own.
    const std::uint64_t startRealUs = realtimeMicroseconds();
    if (!sendOnce() && !sendOnce())
        return complete(std::move(outgoing.done), failed(icmp::sendErrorStatus(errno)));
    inFlight_.push_back({std::move(outgoing.done), std::move(outgoing.target), outgoing.sequence,
                         startUs, startRealUs, deadlineUs, std::move(outgoing.name)});
}

bool SocketEchoPoller::openFamily(int family, FamilySocket& socket, EchoOutcome& failure) {
    if (socket.fd >= 0)
        return true;
    const icmp::OpenedSocket opened = icmp::openSocket(family, identifier_);
    if (opened.fd < 0) {
        const std::string why = icmp::noSocketMessage(opened.error);
        if (family == AF_INET6)
            failure = failed(icmp::otherFamilySocketStatus(opened.error));
        else if (icmp::isShortage(opened.error))
            failure.shortage = why;
        else
            failure.setupError = why;
        return false;
    }
    socket.fd = opened.fd;
    socket.raw = opened.raw;
    socket.ttl = 0;
    // Without the kernel's stamp a reply's round trip counts until it is read.
    const int on = 1;
    ::setsockopt(socket.fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    // A read notifier also fires for a pending error report.
    socket.notifier = std::make_unique<QSocketNotifier>(socket.fd, QSocketNotifier::Read);
    QObject::connect(socket.notifier.get(), &QSocketNotifier::activated, &context_,
                     [this] { serviceSockets(); });
    return true;
}

void SocketEchoPoller::closeSockets() {
    for (FamilySocket* socket : {&v4_, &v6_}) {
        socket->notifier.reset(); // before its descriptor goes
        closeDescriptor(socket->fd);
    }
}

// Reads everything there is, then ends what is overdue, then tells the
// round's results together.
void SocketEchoPoller::serviceSockets() {
    readReady();
    expire();
    tellCompleted();
    rearm();
}

void SocketEchoPoller::readReady() {
    if (v4_.fd >= 0) {
        readErrorQueue(v4_);
        readPackets(v4_, AF_INET);
    }
    if (v6_.fd >= 0) {
        readErrorQueue(v6_);
        readPackets(v6_, AF_INET6);
    }
}

void SocketEchoPoller::readPackets(FamilySocket& socket, int family) {
    if (buffer_.empty())
        buffer_.resize(256);
    const ClockPair now = clocksNow();
    for (int read = 0; read < kReadBudget; ++read) {
        sockaddr_storage from{};
        iovec part{buffer_.data(), buffer_.size()};
        alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(timespec)) + 64];
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t length = ::recvmsg(socket.fd, &message, MSG_DONTWAIT);
        if (length < 0)
            return;
        if (from.ss_family != family)
            continue;
        const Arrival arrival = arrivalOf(message, now);
        judge(buffer_.data(), static_cast<std::size_t>(length), from, socket.raw,
              arrival.monotonicUs, arrival.stampRealUs);
    }
}

void SocketEchoPoller::judge(const unsigned char* packet, std::size_t length,
                             const sockaddr_storage& from, bool raw, std::uint64_t arrivedUs,
                             std::uint64_t stampRealUs) {
    const Arrival arrival{arrivedUs, stampRealUs};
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
        // What came after the deadline is judged as if it had been read
        // then, however late the event loop got to it.
        if (arrival.monotonicUs > request.deadlineUs)
            return finish(i, failed(IcmpStatus::RequestTimedOut));
        if (match.kind == IcmpMatch::Kind::Error)
            return finish(i, failed(match.status));
        const std::uint64_t elapsed = roundTripOf(request.startUs, request.startRealUs, arrival);
        EchoOutcome outcome;
        outcome.answered = true;
        outcome.reply.address = from.ss_family == AF_INET
                                    ? reinterpret_cast<const sockaddr_in&>(from).sin_addr.s_addr
                                    : 0;
        // The reply came from the request's address, whose text is known.
        outcome.reply.addressText = request.target.addressText;
        outcome.reply.status = IcmpStatus::Success;
        outcome.reply.roundTripMicroseconds = static_cast<std::uint32_t>(elapsed);
        outcome.reply.roundTripTime = static_cast<std::uint32_t>(elapsed / 1000);
        outcome.reply.dataSize = match.dataSize;
        return finish(i, std::move(outcome));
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
    // A look-up that outlives its requests goes on without them.
    for (auto lookup = lookingUp_.begin(); lookup != lookingUp_.end();) {
        auto& waiting = lookup->second.waiting;
        for (auto request = waiting.begin(); request != waiting.end();) {
            if (request->deadlineUs > now) {
                ++request;
                continue;
            }
            complete(std::move(request->done),
                     failed(IcmpStatus::RequestTimedOut, "name look-up timed out"));
            request = waiting.erase(request);
        }
        if (!waiting.empty()) {
            ++lookup;
            continue;
        }
        lookups_->cancel(lookup->second.ticket);
        lookup = lookingUp_.erase(lookup);
    }
}

// Swaps the request out with the last one: the order of requests in flight
// does not matter.
// An address looked up for a name that did not answer is looked up again
// next time.
void SocketEchoPoller::finish(std::size_t index, EchoOutcome outcome) {
    if (!outcome.answered && !inFlight_[index].name.empty())
        lookups_->forget(inFlight_[index].name);
    complete(std::move(inFlight_[index].done), std::move(outcome));
    inFlight_[index] = std::move(inFlight_.back());
    inFlight_.pop_back();
}

// Told once everything there was to read has been read, so that the results
// of a round reach their receivers together.
void SocketEchoPoller::complete(Done done, EchoOutcome outcome) {
    completed_.push_back({std::move(done), std::move(outcome)});
}

// A receiver may submit again from its call: the round is taken out first.
void SocketEchoPoller::tellCompleted() {
    std::vector<Completed> round;
    round.swap(completed_);
    for (Completed& request : round)
        request.done(std::move(request.outcome));
}

// The timer waits for the next deadline of a request or look-up.
void SocketEchoPoller::rearm() {
    std::uint64_t first = UINT64_MAX;
    for (const InFlight& request : inFlight_)
        first = std::min(first, request.deadlineUs);
    for (const auto& [host, lookup] : lookingUp_)
        for (const Waiting& request : lookup.waiting)
            first = std::min(first, request.deadlineUs);
    if (first == UINT64_MAX) {
        deadline_.stop();
        return;
    }
    // Requests of a batch share their time-out: most submits leave the
    // first deadline where it was.
    if (first == armedUs_ && deadline_.isActive())
        return;
    armedUs_ = first;
    const std::uint64_t now = icmp::monotonicMicroseconds();
    const std::uint64_t waitMs = first <= now ? 0 : (first - now + 999) / 1000;
    deadline_.start(static_cast<int>(std::min<std::uint64_t>(waitMs, 60'000)));
}

} // namespace tally
