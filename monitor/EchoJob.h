#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace tally {

class IcmpEchoFactory;

// One ping, run on a worker of the ping pool: inputs set before it runs, outputs
// written by run() and read on the user-interface thread after the hand-over.
class EchoJob {
public:
    EchoJob(std::string hostName, std::int32_t size, std::int32_t timeOut, std::int32_t ttl)
        : hostName_(std::move(hostName)), size_(size), timeOut_(timeOut), ttl_(ttl) {}

    // Builds a fresh echo object, sends one request and records the outcome.
    // An echo object that cannot be set up leaves a failed ping with an empty
    // errorText() and the reason in setupError(), or in shortage() when the
    // system had no socket to spare this time.
    void run(const IcmpEchoFactory& factory);
    // The ping could not be run at all (no thread for it): why.
    void notStarted(std::string why) { shortage_ = std::move(why); }

    const std::string& hostName() const { return hostName_; }
    int echoCount() const { return echoCount_; }
    const std::string& replyAddressText() const { return replyAddressText_; }
    std::uint32_t roundTripTime() const { return roundTripTime_; }
    std::uint32_t roundTripMicroseconds() const { return roundTripMicroseconds_; }
    std::uint16_t replyDataSize() const { return replyDataSize_; }
    const std::string& errorText() const { return errorText_; }
    const std::string& setupError() const { return setupError_; }
    const std::string& shortage() const { return shortage_; }
    // Nothing was sent, for either reason: the ping says nothing of the host.
    bool notAttempted() const { return !setupError_.empty() || !shortage_.empty(); }

    // Pings in flight in this process, and the most seen at once since the
    // last reset; for checks that no worker is left behind.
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

    int echoCount_ = 0;
    std::string replyAddressText_;
    std::uint32_t roundTripTime_ = 0;
    std::uint32_t roundTripMicroseconds_ = 0;
    std::uint16_t replyDataSize_ = 0;
    std::string errorText_;
    std::string setupError_;
    std::string shortage_;

    static inline std::atomic<int> running_{0};
    static inline std::atomic<int> peak_{0};
};

} // namespace tally
