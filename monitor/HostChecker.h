#pragma once

#include "monitor/ServiceProbes.h"
#include "platform/EchoPoller.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tally {

class CompletionHandOver;
class ServiceCheck;
struct ServiceAddress;

enum class TLogStatus {
    stStart,
    stStop,
    stWorking,
    stFailed,
    stSuccess,
    stError,
    stQuit,
    stExit,
    stDontCare,
    stReady
};

// Decides whether one host is reachable: a check sends pingCount() echo
// requests at once through the echo poller, and reports link when
// at least one was answered. When every one of them was sent and lost, as a
// lossy link now and then does, the same number goes out again at once
// before the check counts as failed; the check's echoes then hold both
// rounds. A host name that is a service address
// (tcp://HOST:PORT, http(s)://...) is checked once instead, by the service
// poller, within the same time-out; its answer counts as the check's one
// echo. The checker lives on the user-interface thread: the echo poller ends
// its requests from that thread's event loop, the service poller on its own
// thread, and either way the check's result is told through the hand-over,
// the echoes of a check together once the last has ended, so an owner never
// hears of a result in the middle of starting a check.
//
// Once the checker shuts down (or is destroyed) its results still on their
// way are dropped before they touch it, so destroying a checker during a
// check neither waits for the pings nor leaves a dangling call behind.
class HostChecker {
public:
    using NotifyEvent = std::function<void(HostChecker& sender)>;
    using CheckLinkEvent = std::function<void(HostChecker& sender, bool linkExists)>;
    using LogEvent =
        std::function<void(HostChecker& sender, const std::string& logId, std::string& message,
                           std::uint8_t& logLevel, TLogStatus& logStatus)>;
    using SetupFailureEvent = std::function<void(HostChecker& sender, const std::string& message)>;

    // What the owner is told; every event is optional.
    struct Events {
        NotifyEvent onLink{};
        NotifyEvent onNoLink{};
        CheckLinkEvent onCheckLink{};
        LogEvent onLog{};
        // A ping refused because pinging is not allowed here, with the reason.
        SetupFailureEvent onEchoSetupFailure{};
        // A ping not sent for want of a socket or a look-up thread this
        // time, with the reason; the next check tries again.
        SetupFailureEvent onPingNotAttempted{};
    };

    // The echoes of the last finished check: how many were sent, and the
    // round trip of each answered one.
    struct Echoes {
        int sent = 0;
        std::vector<std::uint32_t> roundTripsMicroseconds;
        // Why no echo was answered, from the last one to fail; empty when
        // one was.
        std::string failureReason;
    };

    static constexpr const char* kLogId = "Link checker";

    // tag tells the owner's checkers apart; checkers share the poller.
    HostChecker(int tag, std::shared_ptr<EchoPoller> poller,
                std::shared_ptr<CompletionHandOver> handOver, ServiceProbes probes = {});
    ~HostChecker();
    HostChecker(const HostChecker&) = delete;
    HostChecker& operator=(const HostChecker&) = delete;

    int tag() const { return tag_; }
    void setEvents(Events events) { events_ = std::move(events); }

    std::uint8_t pingCount() const { return pingCount_; }
    std::uint8_t pingSize() const { return pingSize_; }
    std::uint8_t ttl() const { return ttl_; }
    std::uint16_t pingTimeOut() const { return pingTimeOut_; }
    const std::string& hostName() const { return hostName_; }

    // Zero, and a host name that is blank once trimmed, are ignored.
    void setPingCount(std::uint8_t value);
    void setPingSize(std::uint8_t value);
    void setTtl(std::uint8_t value);
    void setPingTimeOut(std::uint16_t value);
    void setHostName(const std::string& value);

    // Starts one check with the current properties and returns at once.
    void startCheck();
    // From now on completions are dropped: no counting, no log, no events.
    void shutDown();
    bool shuttingDown() const;

    // Every ping of the last finished check failed because pinging is not
    // allowed here, or no socket or thread was to be had: the check says
    // nothing about the host.
    bool lastCheckUnattempted() const { return lastCheckUnattempted_; }
    const Echoes& lastCheckEchoes() const { return lastEchoes_; }

private:
    struct PingGroup;
    class ServiceChannel;

    void launchPings(const std::string& hostName, int count);
    void pingsDone(const PingGroup& group);
    bool firstRoundAllLost() const;
    void launchServiceCheck(ServiceAddress address);
    void pingDone(const std::string& hostName, const EchoOutcome& ping);
    void serviceCheckNotStarted(const ServiceCheck& service, const std::string& why);
    void serviceCheckDone(const ServiceCheck& service);
    void finishCheck();
    // Log lines are composed only for an owner that reads them.
    bool logging() const { return static_cast<bool>(events_.onLog); }
    void log(std::string message, std::uint8_t level, TLogStatus status);

    int tag_;
    std::shared_ptr<EchoPoller> poller_;
    std::shared_ptr<CompletionHandOver> handOver_;
    // Shared with the results on their way; false once shut down.
    std::shared_ptr<bool> open_ = std::make_shared<bool>(true);
    std::shared_ptr<ServiceChannel> services_;
    std::shared_ptr<const ServiceProbes> probes_;
    Events events_;

    std::uint8_t pingCount_ = 5;
    std::uint8_t pingSize_ = 1;
    std::uint8_t ttl_ = 64;
    std::uint16_t pingTimeOut_ = 1500;
    std::string hostName_ = "localhost";

    // The check under way, with the properties it started with.
    struct Check {
        int count = 0; // echoes of every round sent so far
        int roundSize = 0;
        std::uint8_t size = 0;
        std::uint16_t timeOut = 0;
        std::uint8_t ttl = 0;
        int finished = 0;
        int failed = 0;
        int unattempted = 0;
        Echoes echoes;
    };
    Check check_;
    bool lastCheckUnattempted_ = false;
    Echoes lastEchoes_;
};

} // namespace tally
