#include "monitor/HostChecker.h"

#include "monitor/CompletionHandOver.h"
#include "monitor/PingWorkerPool.h"
#include "monitor/PooledEchoPoller.h"
#include "monitor/ServiceCheck.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace tally {

// What a checker shares with its workers. Open until the checker shuts
// down; a worker hands its completion over only while it is open, under the
// lock, so after close() returns no new call can reach the hand-over.
class HostChecker::Channel {
public:
    explicit Channel(std::shared_ptr<CompletionHandOver> handOver)
        : handOver_(std::move(handOver)) {}

    void deliver(std::function<void()> call) {
        const std::lock_guard lock(mutex_);
        if (open_)
            handOver_->post(std::move(call));
    }
    // Also lets go of the hand-over, so the last reference to it stays with
    // the owner on the user-interface thread.
    void close() {
        const std::lock_guard lock(mutex_);
        open_ = false;
        handOver_.reset();
    }
    bool isOpen() const {
        const std::lock_guard lock(mutex_);
        return open_;
    }

private:
    mutable std::mutex mutex_;
    bool open_ = true;
    std::shared_ptr<CompletionHandOver> handOver_;
};

HostChecker::HostChecker(int tag, std::shared_ptr<const IcmpEchoFactory> echoFactory,
                         std::shared_ptr<CompletionHandOver> handOver,
                         std::shared_ptr<PingWorkerPool> workers, ServiceProbes probes,
                         std::shared_ptr<EchoPoller> poller)
    : tag_(tag), channel_(std::make_shared<Channel>(std::move(handOver))),
      poller_(poller != nullptr ? std::move(poller)
                                : std::make_shared<PooledEchoPoller>(
                                      std::move(echoFactory),
                                      workers != nullptr ? std::move(workers)
                                                         : std::make_shared<PingWorkerPool>())),
      probes_(std::make_shared<const ServiceProbes>(std::move(probes))) {}

HostChecker::~HostChecker() {
    shutDown();
}

void HostChecker::shutDown() {
    channel_->close();
}

bool HostChecker::shuttingDown() const {
    return !channel_->isOpen();
}

void HostChecker::setPingCount(std::uint8_t value) {
    if (value != 0)
        pingCount_ = value;
}

void HostChecker::setPingSize(std::uint8_t value) {
    if (value != 0)
        pingSize_ = value;
}

void HostChecker::setTtl(std::uint8_t value) {
    if (value != 0)
        ttl_ = value;
}

void HostChecker::setPingTimeOut(std::uint16_t value) {
    if (value != 0)
        pingTimeOut_ = value;
}

void HostChecker::setHostName(const std::string& value) {
    if (value.find_first_not_of(' ') != std::string::npos)
        hostName_ = value;
}

void HostChecker::startCheck() {
    ServiceAddress service = parseServiceAddress(hostName_);
    if (service.kind != ProbeKind::Icmp) {
        check_ = {1, pingSize_, pingTimeOut_, ttl_, 0, 0, 0, {}};
        check_.echoes.sent = 1;
        launchServiceCheck(std::move(service));
        return;
    }
    check_ = {pingCount_, pingSize_, pingTimeOut_, ttl_, 0, 0, 0, {}};
    check_.echoes.sent = pingCount_;
    launchPings(hostName_);
}

// The pings of one check travel together: each is submitted on its own, and
// the last one to end hands all of them over at once, so the hand-over
// carries one call per check rather than one per echo.
struct HostChecker::PingGroup {
    std::vector<EchoJob> pings;
    std::atomic<int> outstanding{0};
};

void HostChecker::launchPings(const std::string& host) {
    auto group = std::make_shared<PingGroup>();
    group->pings.reserve(check_.count);
    for (int i = 0; i < check_.count; ++i)
        group->pings.emplace_back(host, check_.size, check_.timeOut, check_.ttl);
    group->outstanding = check_.count;
    for (std::size_t i = 0; i < group->pings.size(); ++i) {
        EchoJob::enter();
        // A ping that could not start is handed over like any result, never
        // reported in the middle of starting the check.
        poller_->submit(group->pings[i].request(),
                        [group, i, channel = channel_, self = this](EchoOutcome outcome) {
                            group->pings[i].finish(std::move(outcome));
                            EchoJob::leave();
                            // Its release pairs with the last one's acquire, so
                            // the last one sees every outcome written.
                            if (group->outstanding.fetch_sub(1, std::memory_order_acq_rel) == 1)
                                channel->deliver([group, channel, self] {
                                    self->pingsDone(*channel, group->pings);
                                });
                        });
    }
}

// Runs on the user-interface thread, where the channel is closed before the
// checker goes, so an open channel means a live checker. It is asked again
// after every ping, as an event may have shut the checker down.
void HostChecker::pingsDone(const Channel& channel, const std::vector<EchoJob>& pings) {
    for (const EchoJob& ping : pings) {
        if (!channel.isOpen())
            return;
        pingDone(ping);
    }
}

void HostChecker::launchServiceCheck(ServiceAddress address) {
    auto service = std::make_shared<ServiceCheck>(std::move(address), check_.timeOut);
    EchoJob::enter();
    // A check that could not start is handed over like any result, as a ping
    // that could not start is.
    service->start(probes_->poller.get(), [service, channel = channel_, self = this] {
        channel->deliver([service, channel, self] {
            if (!channel->isOpen())
                return;
            if (service->notAttempted())
                self->serviceCheckNotStarted(*service, service->outcome().shortage);
            else
                self->serviceCheckDone(*service);
        });
        EchoJob::leave();
    });
}

void HostChecker::serviceCheckNotStarted(const ServiceCheck& service, const std::string& why) {
    if (shuttingDown())
        return;
    ++check_.finished;
    ++check_.failed;
    ++check_.unattempted;
    log("Check of " + service.address().text + ", not attempted, " + why, 64, TLogStatus::stFailed);
    if (events_.onPingNotAttempted)
        events_.onPingNotAttempted(*this, why);
    if (check_.finished == check_.count)
        finishCheck();
}

void HostChecker::serviceCheckDone(const ServiceCheck& service) {
    if (shuttingDown())
        return;
    ++check_.finished;
    const ProbeOutcome& outcome = service.outcome();
    const std::string& target = service.address().text;
    if (outcome.up) {
        check_.echoes.roundTripsMicroseconds.push_back(outcome.roundTripMicroseconds);
        log("Check of " + target + ", " + outcome.detail + " from " + outcome.peer + " in " +
                std::to_string(outcome.roundTripMicroseconds / 1000) + "ms",
            64, TLogStatus::stDontCare);
    } else {
        log("Check of " + target + ", " + outcome.detail, 64, TLogStatus::stFailed);
        check_.echoes.failureReason = outcome.reason.empty() ? outcome.detail : outcome.reason;
        ++check_.failed;
    }
    if (check_.finished == check_.count)
        finishCheck();
}

void HostChecker::pingDone(const EchoJob& ping) {
    if (shuttingDown())
        return;
    ++check_.finished;
    if (ping.echoCount() != 0) {
        check_.echoes.roundTripsMicroseconds.push_back(ping.roundTripMicroseconds());
        if (logging())
            log("Ping for " + ping.hostName() + ", received " +
                    std::to_string(ping.replyDataSize()) + " bytes from " +
                    ping.replyAddressText() + " in " + std::to_string(ping.roundTripTime()) + "ms",
                64, TLogStatus::stDontCare);
    } else {
        if (logging())
            log("Ping for " + ping.hostName() + ", " + ping.errorText(), 64, TLogStatus::stFailed);
        ++check_.failed;
        check_.echoes.failureReason = ping.reason();
        if (ping.notAttempted())
            ++check_.unattempted;
        if (!ping.setupError().empty() && events_.onEchoSetupFailure)
            events_.onEchoSetupFailure(*this, ping.setupError());
        if (!ping.shortage().empty() && events_.onPingNotAttempted)
            events_.onPingNotAttempted(*this, ping.shortage());
    }
    if (check_.finished == check_.count)
        finishCheck();
}

void HostChecker::finishCheck() {
    lastCheckUnattempted_ = check_.unattempted == check_.count;
    lastEchoes_ = std::move(check_.echoes);
    const bool link = check_.failed < check_.count;
    if (link)
        lastEchoes_.failureReason.clear();
    check_ = {};
    if (link) {
        if (logging())
            log("There is link to " + hostName_ + ".", 96, TLogStatus::stReady);
        if (events_.onLink)
            events_.onLink(*this);
    } else {
        if (logging())
            log("No link to " + hostName_ + ".", 96, TLogStatus::stReady);
        if (events_.onNoLink)
            events_.onNoLink(*this);
    }
    if (events_.onCheckLink)
        events_.onCheckLink(*this, link);
}

void HostChecker::log(std::string message, std::uint8_t level, TLogStatus status) {
    if (events_.onLog)
        events_.onLog(*this, kLogId, message, level, status);
}

} // namespace tally
