#include "monitor/HostChecker.h"

#include "monitor/CompletionHandOver.h"
#include "monitor/ServiceCheck.h"

#include <mutex>
#include <utility>

namespace tally {

namespace {

std::string trimmedBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

// What a service check's result crosses from the service poller's thread
// on. Closed when the checker shuts down, under the lock, so no result is
// posted after that and the last reference to the hand-over stays on the
// user-interface thread (the hand-over is a Qt object of that thread).
class HostChecker::ServiceChannel {
public:
    explicit ServiceChannel(std::shared_ptr<CompletionHandOver> handOver)
        : handOver_(std::move(handOver)) {}

    void deliver(std::function<void()> call) {
        const std::lock_guard lock(mutex_);
        if (handOver_)
            handOver_->post(std::move(call));
    }
    void close() {
        const std::lock_guard lock(mutex_);
        handOver_.reset();
    }

private:
    std::mutex mutex_;
    std::shared_ptr<CompletionHandOver> handOver_;
};

HostChecker::HostChecker(int tag, std::shared_ptr<EchoPoller> poller,
                         std::shared_ptr<CompletionHandOver> handOver, ServiceProbes probes)
    : tag_(tag), poller_(std::move(poller)), handOver_(std::move(handOver)),
      services_(std::make_shared<ServiceChannel>(handOver_)),
      probes_(std::make_shared<const ServiceProbes>(std::move(probes))) {}

HostChecker::~HostChecker() {
    shutDown();
}

void HostChecker::shutDown() {
    *open_ = false;
    services_->close();
}

bool HostChecker::shuttingDown() const {
    return !*open_;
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
        check_ = {1, 1, pingSize_, pingTimeOut_, ttl_, 0, 0, 0, {}};
        check_.echoes.sent = 1;
        launchServiceCheck(std::move(service));
        return;
    }
    check_ = {pingCount_, pingCount_, pingSize_, pingTimeOut_, ttl_, 0, 0, 0, {}};
    check_.echoes.sent = pingCount_;
    launchPings(hostName_, pingCount_);
}

// The pings of one check travel together: each is submitted on its own, and
// the last one to end hands all of them over at once, so the hand-over
// carries one call per check rather than one per echo.
struct HostChecker::PingGroup {
    std::string hostName; // as given, for the log
    std::vector<EchoOutcome> outcomes;
    int outstanding = 0;
};

void HostChecker::launchPings(const std::string& hostName, int count) {
    auto group = std::make_shared<PingGroup>();
    group->hostName = hostName;
    group->outcomes.resize(static_cast<std::size_t>(count));
    group->outstanding = count;
    EchoRequest request{trimmedBlanks(hostName), check_.size, check_.timeOut, check_.ttl};
    for (std::size_t i = 0; i < group->outcomes.size(); ++i) {
        // A ping that could not start ends before submit() returns; it is
        // handed over like any result, never reported in the middle of
        // starting the check.
        poller_->submit(request, [group, i, open = open_, handOver = handOver_,
                                  self = this](EchoOutcome outcome) {
            group->outcomes[i] = std::move(outcome);
            if (--group->outstanding == 0 && *open)
                handOver->post([group, open, self] {
                    if (*open)
                        self->pingsDone(*group);
                });
        });
    }
}

// An event may shut the checker down, so that is asked again after every
// ping. A first round lost in full is sent again at once: one more round
// costs a time-out only for a host that answers neither, and turns the
// chance of a lossy link failing an answering host from the square of its
// loss into the fourth power.
void HostChecker::pingsDone(const PingGroup& group) {
    for (const EchoOutcome& ping : group.outcomes) {
        if (shuttingDown())
            return;
        pingDone(group.hostName, ping);
    }
    if (shuttingDown())
        return;
    if (!firstRoundAllLost()) {
        finishCheck();
        return;
    }
    check_.count += check_.roundSize;
    check_.echoes.sent += check_.roundSize;
    launchPings(group.hostName, check_.roundSize);
}

// Lost means sent and never answered; an echo that could not be sent says
// nothing about the link, so a round with one is not repeated.
bool HostChecker::firstRoundAllLost() const {
    return check_.count == check_.roundSize && check_.failed == check_.count &&
           check_.unattempted == 0;
}

void HostChecker::launchServiceCheck(ServiceAddress address) {
    auto service = std::make_shared<ServiceCheck>(std::move(address), check_.timeOut);
    // The service poller ends its checks on a thread of its own: the result
    // crosses to this thread through the channel, and only here is the
    // checker asked whether it still listens. A check that could not start
    // is handed over like any result, as a ping that could not start is.
    service->start(probes_->poller.get(),
                   [service, open = open_, channel = services_, self = this] {
                       channel->deliver([service, open, self] {
                           if (!*open)
                               return;
                           if (service->notAttempted())
                               self->serviceCheckNotStarted(*service, service->outcome().shortage);
                           else
                               self->serviceCheckDone(*service);
                       });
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

void HostChecker::pingDone(const std::string& hostName, const EchoOutcome& ping) {
    if (shuttingDown())
        return;
    ++check_.finished;
    if (ping.answered) {
        check_.echoes.roundTripsMicroseconds.push_back(ping.reply.roundTripMicroseconds);
        if (logging())
            log("Ping for " + hostName + ", received " + std::to_string(ping.reply.dataSize) +
                    " bytes from " + ping.reply.addressText + " in " +
                    std::to_string(ping.reply.roundTripTime) + "ms",
                64, TLogStatus::stDontCare);
    } else {
        if (logging())
            log("Ping for " + hostName + ", " + ping.errorText, 64, TLogStatus::stFailed);
        ++check_.failed;
        check_.echoes.failureReason = ping.reason.empty() ? ping.errorText : ping.reason;
        if (!ping.setupError.empty() || !ping.shortage.empty())
            ++check_.unattempted;
        if (!ping.setupError.empty() && events_.onEchoSetupFailure)
            events_.onEchoSetupFailure(*this, ping.setupError);
        if (!ping.shortage.empty() && events_.onPingNotAttempted)
            events_.onPingNotAttempted(*this, ping.shortage);
    }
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
