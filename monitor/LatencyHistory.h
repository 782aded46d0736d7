#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace tally {

// What the last checks of each host learned: per check, the echoes sent and
// the round trip of each answered one. Kept in memory for the tip and the
// metrics, at most kChecksKept checks per host, and only for hosts still in
// the device list.
class LatencyHistory {
public:
    static constexpr std::size_t kChecksKept = 60;

    struct Check {
        int echoesSent = 0;
        std::vector<std::uint32_t> roundTripsMicroseconds;

        int echoesLost() const {
            return echoesSent - static_cast<int>(roundTripsMicroseconds.size());
        }
    };

    struct Summary {
        int checks = 0;
        int echoesSent = 0;
        int echoesLost = 0;
        // Over the answered echoes; zero when none was answered.
        double minMs = 0;
        double avgMs = 0;
        double maxMs = 0;

        bool anyAnswered() const { return echoesLost < echoesSent; }
        // Whole percent of the echoes sent that were lost, rounded.
        int lossPercent() const;
        // "rtt min/avg/max 0.3/0.4/1.2 ms, loss 2 %"; empty without checks.
        std::string line() const;
    };

    // reason: why the check failed ("time-out", "HTTP 404"); empty when
    // the host answered.
    void record(const std::string& host, Check check, std::string reason = {});
    // Why the host's last check failed; empty when it answered, or was
    // never checked.
    const std::string& failureReasonOf(const std::string& host) const;
    // Oldest first; empty for a host never checked.
    const std::deque<Check>& checksOf(const std::string& host) const;
    Summary summaryOf(const std::string& host) const;
    // The same figures for checks handed on, such as a copy of checksOf().
    static Summary summarize(const std::deque<Check>& checks);
    // Forgets every host not in the list, so removed devices free their
    // history.
    void keepOnly(const std::vector<std::string>& hosts);
    std::size_t hostCount() const { return checks_.size(); }

private:
    std::map<std::string, std::deque<Check>, std::less<>> checks_;
    std::map<std::string, std::string, std::less<>> reasons_; // of failed last checks
};

} // namespace tally
