#pragma once

#include "monitor/TPingThread.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tally {

class CheckTimer;
class CompletionHandOver;
class IcmpEchoFactory;

enum class THostChecker_PingMode { hpmSimultaneous, hpmOneByOne };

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

// Decides whether one host is reachable: a check sends PingCount echo
// requests, each on a worker thread of its own, and reports link when at
// least one was answered. Results and log lines arrive on the user-interface
// thread through the hand-over, one completion at a time.
//
// Workers share nothing with the checker but a small channel: once the
// checker shuts down (or is destroyed) the channel is closed, workers still
// pinging drop their result instead of handing it over, and completions
// already queued are dropped before they touch the checker. So destroying a
// checker during a check neither waits for the pings nor leaves a dangling
// call behind.
class THostChecker {
public:
    using NotifyEvent = std::function<void(THostChecker& sender)>;
    using CheckLinkEvent = std::function<void(THostChecker& sender, bool LinkExist)>;
    using LogEvent =
        std::function<void(THostChecker& sender, const std::string& LogID, std::string& Msg,
                           std::uint8_t& LogLevel, TLogStatus& LogStatus)>;
    using SetupFailureEvent = std::function<void(THostChecker& sender, const std::string& message)>;

    // autoCheckTimer may be null when the owner never uses AutoCheck; its
    // expiry must call autoCheckTick().
    THostChecker(std::shared_ptr<const IcmpEchoFactory> echoFactory,
                 std::shared_ptr<CompletionHandOver> handOver,
                 CheckTimer* autoCheckTimer = nullptr);
    ~THostChecker();
    THostChecker(const THostChecker&) = delete;
    THostChecker& operator=(const THostChecker&) = delete;

    int Tag = 0;
    std::string LogID = "Link checker";
    THostChecker_PingMode PingMode = THostChecker_PingMode::hpmSimultaneous;
    NotifyEvent OnLink;
    NotifyEvent OnNoLink;
    CheckLinkEvent OnCheckLink;
    LogEvent OnLog;
    // A ping whose echo object could not be set up, with the reason.
    SetupFailureEvent OnEchoSetupFailure;

    bool AutoCheck() const { return autoCheck_; }
    std::uint16_t AutoCheckPeriod() const { return autoCheckPeriod_; }
    std::uint8_t PingCount() const { return pingCount_; }
    std::uint8_t PingSize() const { return pingSize_; }
    std::uint8_t TTL() const { return ttl_; }
    std::uint16_t PingTimeOut() const { return pingTimeOut_; }
    const std::string& HostName() const { return hostName_; }

    void SetAutoCheck(bool value);
    // Zero (and a host name that is blank once trimmed) is ignored.
    void SetAutoCheckPeriod(std::uint16_t value);
    void SetPingCount(std::uint8_t value);
    void SetPingSize(std::uint8_t value);
    void SetTTL(std::uint8_t value);
    void SetPingTimeOut(std::uint16_t value);
    void SetHostName(const std::string& value);

    // Starts one check with the current properties and returns at once.
    void StartCheck();
    // The auto-check timer's expiry.
    void autoCheckTick();
    // From now on completions are dropped: no counting, no log, no events.
    void shutDown();
    bool shuttingDown() const;

    // Every ping of the last finished check failed because no echo object
    // could be set up: the check says nothing about the host.
    bool lastCheckUnattempted() const { return lastCheckUnattempted_; }

private:
    class Channel;

    void StartPings(const std::string& host, std::uint8_t count, std::uint16_t timeOut,
                    THostChecker_PingMode mode);
    void launch(const std::string& host);
    void PingDone(const TPingThread& ping);
    void finishCheck();
    void log(std::string message, std::uint8_t level, TLogStatus status);

    std::shared_ptr<const IcmpEchoFactory> echoFactory_;
    std::shared_ptr<Channel> channel_;
    CheckTimer* autoCheckTimer_;

    bool autoCheck_ = false;
    std::uint16_t autoCheckPeriod_ = 10000;
    std::uint8_t pingCount_ = 5;
    std::uint8_t pingSize_ = 1;
    std::uint8_t ttl_ = 64;
    std::uint16_t pingTimeOut_ = 1500;
    std::string hostName_ = "localhost";

    int PingsFinished = 0;
    int PingsFailed = 0;
    int pingsUnattempted_ = 0;
    bool lastCheckUnattempted_ = false;

    std::uint8_t CheckCount = 0;
    std::uint8_t CheckSize = 0;
    std::uint16_t CheckTimeOut = 0;
    std::uint8_t CheckTTL = 0;
    THostChecker_PingMode CheckMode = THostChecker_PingMode::hpmSimultaneous;
};

} // namespace tally
