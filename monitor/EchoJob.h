#pragma once

#include "platform/EchoPoller.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace tally {

// One ping of a check: inputs set before it is submitted, the outcome
// written by the poller and read on the user-interface thread after the
// hand-over.
class EchoJob {
public:
    EchoJob(std::string hostName, std::int32_t size, std::int32_t timeOut, std::int32_t ttl)
        : hostName_(std::move(hostName)), size_(size), timeOut_(timeOut), ttl_(ttl) {}

    // What the poller is asked to send: zero properties keep their defaults,
    // and the host is trimmed of blanks.
    EchoRequest request() const;
    void finish(EchoOutcome outcome) { outcome_ = std::move(outcome); }

    const std::string& hostName() const { return hostName_; }
    int echoCount() const { return outcome_.answered ? 1 : 0; }
    const std::string& replyAddressText() const { return outcome_.reply.addressText; }
    std::uint32_t roundTripTime() const { return outcome_.reply.roundTripTime; }
    std::uint32_t roundTripMicroseconds() const { return outcome_.reply.roundTripMicroseconds; }
    std::uint16_t replyDataSize() const { return outcome_.reply.dataSize; }
    const std::string& errorText() const { return outcome_.errorText; }
    // Why it was not answered ("time-out", "unreachable (...)", "name not
    // found"); the status text when the poller gave no reason.
    const std::string& reason() const {
        return outcome_.reason.empty() ? outcome_.errorText : outcome_.reason;
    }
    const std::string& setupError() const { return outcome_.setupError; }
    const std::string& shortage() const { return outcome_.shortage; }
    // Nothing was sent, for either reason: the ping says nothing of the host.
    bool notAttempted() const { return !setupError().empty() || !shortage().empty(); }

    // Pings in flight in this process, and the most seen at once since the
    // last reset; for checks that no ping is left behind.
    static int running() { return running_.load(); }
    static int peakRunning() { return peak_.load(); }
    static void resetPeak() { peak_.store(running_.load()); }
    static void enter();
    static void leave() { running_.fetch_sub(1); }

private:
    std::string hostName_;
    std::int32_t size_;
    std::int32_t timeOut_;
    std::int32_t ttl_;
    EchoOutcome outcome_;

    static inline std::atomic<int> running_{0};
    static inline std::atomic<int> peak_{0};
};

} // namespace tally
