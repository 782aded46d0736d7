/*
 * Runs a host check by launching detached threads, each running one TPingThread with the echo
 * factory, and counts their results on the user-interface thread. StartPings copies the current
 * properties into the Check fields, so changes made during a check apply from the next one. In
 * simultaneous mode every ping starts at once; in one-by-one mode PingDone starts the next until
 * CheckCount have finished. The shared Channel is the only link from a worker to the checker, and
 * each completion passes it twice: on the worker to be posted, and on the user-interface thread
 * before it touches the checker.
 */
#include "monitor/THostChecker.h"

#include "core/CheckTimer.h"
#include "monitor/CompletionHandOver.h"

#include <mutex>
#include <thread>
#include <utility>

namespace tally {

// What a checker shares with its workers. Open until the checker shuts
// down; a worker hands its completion over only while it is open, under the
// lock, so after close() returns no new call can reach the hand-over.
class THostChecker::Channel {
public:
    explicit Channel(std::shared_ptr<CompletionHandOver> handOver)
        : handOver_(std::move(handOver)) {}

    // The open test and the post share the lock, so close() cannot come between them; a call that
    // is not posted is destroyed here, on the worker's thread.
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

// The timer is stopped and given the default period, so auto-checks begin only through
// SetAutoCheck(true).
THostChecker::THostChecker(std::shared_ptr<const IcmpEchoFactory> echoFactory,
                           std::shared_ptr<CompletionHandOver> handOver, CheckTimer* autoCheckTimer)
    : echoFactory_(std::move(echoFactory)),
      channel_(std::make_shared<Channel>(std::move(handOver))), autoCheckTimer_(autoCheckTimer) {
    if (autoCheckTimer_ != nullptr) {
        autoCheckTimer_->stop();
        autoCheckTimer_->setIntervalMs(autoCheckPeriod_);
    }
}

// Closing the channel makes completions still queued or on their way drop themselves instead of
// calling into a destroyed checker.
THostChecker::~THostChecker() {
    shutDown();
}

void THostChecker::shutDown() {
    channel_->close();
    if (autoCheckTimer_ != nullptr)
        autoCheckTimer_->stop();
}

bool THostChecker::shuttingDown() const {
    return !channel_->isOpen();
}

// The flag is stored even without a timer, because autoCheckTick reads it too.
void THostChecker::SetAutoCheck(bool value) {
    autoCheck_ = value;
    if (autoCheckTimer_ == nullptr)
        return;
    if (value)
        autoCheckTimer_->start();
    else
        autoCheckTimer_->stop();
}

void THostChecker::SetAutoCheckPeriod(std::uint16_t value) {
    if (value == 0)
        return;
    autoCheckPeriod_ = value;
    if (autoCheckTimer_ != nullptr)
        autoCheckTimer_->setIntervalMs(value);
}

void THostChecker::SetPingCount(std::uint8_t value) {
    if (value != 0)
        pingCount_ = value;
}

void THostChecker::SetPingSize(std::uint8_t value) {
    if (value != 0)
        pingSize_ = value;
}

void THostChecker::SetTTL(std::uint8_t value) {
    if (value != 0)
        ttl_ = value;
}

void THostChecker::SetPingTimeOut(std::uint16_t value) {
    if (value != 0)
        pingTimeOut_ = value;
}

// Any value with a non-space character is taken as it is; surrounding spaces are kept.
void THostChecker::SetHostName(const std::string& value) {
    if (value.find_first_not_of(' ') != std::string::npos)
        hostName_ = value;
}

void THostChecker::StartCheck() {
    StartPings(hostName_, pingCount_, pingTimeOut_, PingMode);
}

// A late tick after shutDown, or with AutoCheck off, does nothing.
void THostChecker::autoCheckTick() {
    if (!shuttingDown() && autoCheck_)
        StartCheck();
}

// In simultaneous mode the counters are zeroed and one thread per pingCount_ is launched, for
// example five threads for a count of five; one-by-one mode launches a single thread and leaves
// the counters running.
void THostChecker::StartPings(const std::string& host, std::uint8_t count, std::uint16_t timeOut,
                              THostChecker_PingMode mode) {
    CheckMode = mode;
    CheckCount = count;
    CheckSize = pingSize_;
    CheckTimeOut = timeOut;
    CheckTTL = ttl_;
    int threads = 1;
    if (mode == THostChecker_PingMode::hpmSimultaneous) {
        PingsFailed = 0;
        PingsFinished = 0;
        pingsUnattempted_ = 0;
        threads = pingCount_;
    }
    for (int i = 0; i < threads; ++i)
        launch(host);
}

void THostChecker::launch(const std::string& host) {
    // The ping object is shared by the worker and its completion, so it lives until the completion
    // has run or been dropped; the checker itself is captured only as a raw pointer.
    auto ping = std::make_shared<TPingThread>(host, CheckSize, CheckTimeOut, CheckTTL);
    TPingThread::enter();
    std::thread([ping, factory = echoFactory_, channel = channel_, self = this] {
        ping->run(*factory);
        channel->deliver([ping, channel, self] {
            // Runs on the user-interface thread, where the channel is closed
            // before the checker goes, so an open channel means a live checker.
            if (channel->isOpen())
                self->PingDone(*ping);
        });
        // leave() runs after the hand-over, matching the enter() made before the thread started.
        TPingThread::leave();
    }).detach();
}

// A ping with a nonzero EchoCount counts as answered; any other counts as failed, and one with a
// setup error also as unattempted. With CheckCount 5 in one-by-one mode, each of the first four
// completions starts the next ping and the fifth finishes the check.
void THostChecker::PingDone(const TPingThread& ping) {
    if (shuttingDown())
        return;
    ++PingsFinished;
    if (ping.EchoCount() != 0) {
        log("Ping for " + ping.HostName() + ", received " + std::to_string(ping.ReplyDataSize()) +
                " bytes from " + ping.ReplyAddressText() + " in " +
                std::to_string(ping.RoundTripTime()) + "ms",
            64, TLogStatus::stDontCare);
    } else {
        log("Ping for " + ping.HostName() + ", " + ping.ErrorText(), 64, TLogStatus::stFailed);
        ++PingsFailed;
        if (!ping.SetupError().empty()) {
            ++pingsUnattempted_;
            if (OnEchoSetupFailure)
                OnEchoSetupFailure(*this, ping.SetupError());
        }
    }
    if (PingsFinished == CheckCount)
        finishCheck();
    else if (CheckMode == THostChecker_PingMode::hpmOneByOne)
        StartPings(hostName_, CheckCount, CheckTimeOut, THostChecker_PingMode::hpmOneByOne);
}

// Link exists when fewer pings failed than were counted: of five, four failures still mean link,
// five mean none. The check is unattempted only when every ping failed at setup.
void THostChecker::finishCheck() {
    lastCheckUnattempted_ = pingsUnattempted_ == CheckCount;
    if (PingsFailed < CheckCount) {
        log("There is link to " + hostName_ + ".", 96, TLogStatus::stReady);
        if (OnLink)
            OnLink(*this);
        if (OnCheckLink)
            OnCheckLink(*this, true);
    } else {
        log("No link to " + hostName_ + ".", 96, TLogStatus::stReady);
        if (OnNoLink)
            OnNoLink(*this);
        if (OnCheckLink)
            OnCheckLink(*this, false);
    }
    // Zeroed after the events, so the next check starts its count from nothing.
    PingsFailed = 0;
    PingsFinished = 0;
    pingsUnattempted_ = 0;
}

// OnLog receives the message, level and status by reference; changes a handler makes to them are
// not read back.
void THostChecker::log(std::string message, std::uint8_t level, TLogStatus status) {
    if (OnLog)
        OnLog(*this, LogID, message, level, status);
}

} // namespace tally
