/*
 * Keeps, per host, the newest checks and the reason its last check failed, and reduces a run of
 * checks to loss and min/avg/max round trip in milliseconds. record() appends a check and trims
 * the oldest. summaryOf() feeds checksOf() into summarize(). keepOnly() prunes both maps by the
 * same host list.
 */
#include "monitor/LatencyHistory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace tally {

namespace {

std::string oneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

} // namespace

int LatencyHistory::Summary::lossPercent() const {
    if (echoesSent == 0)
        return 0;
    // 3 lost of 8 sent gives 37.5, which lround turns into 38.
    return static_cast<int>(std::lround(100.0 * echoesLost / echoesSent));
}

std::string LatencyHistory::Summary::line() const {
    if (checks == 0)
        return {};
    std::string text = "rtt min/avg/max ";
    if (anyAnswered())
        text += oneDecimal(minMs) + "/" + oneDecimal(avgMs) + "/" + oneDecimal(maxMs) + " ms";
    else
        text += "-/-/- ms";
    return text + ", loss " + std::to_string(lossPercent()) + " %";
}

void LatencyHistory::record(const std::string& host, Check check, std::string reason) {
    // An empty reason erases any earlier one, so a failure reason never outlives a later answered
    // check.
    if (reason.empty())
        reasons_.erase(host);
    else
        reasons_[host] = std::move(reason);
    // operator[] creates an empty deque the first time a host is recorded.
    std::deque<Check>& checks = checks_[host];
    checks.push_back(std::move(check));
    while (checks.size() > kChecksKept)
        checks.pop_front();
}

const std::deque<LatencyHistory::Check>& LatencyHistory::checksOf(const std::string& host) const {
    // A static empty deque lets an unknown host still be answered by reference.
    static const std::deque<Check> none;
    const auto found = checks_.find(host);
    return found != checks_.end() ? found->second : none;
}

const std::string& LatencyHistory::failureReasonOf(const std::string& host) const {
    static const std::string none;
    const auto found = reasons_.find(host);
    return found != reasons_.end() ? found->second : none;
}

LatencyHistory::Summary LatencyHistory::summaryOf(const std::string& host) const {
    return summarize(checksOf(host));
}

LatencyHistory::Summary LatencyHistory::summarize(const std::deque<Check>& checks) {
    Summary summary;
    std::uint64_t totalMicroseconds = 0;
    // The bounds start at their extremes so the first answered echo sets both. They are read only
    // when at least one echo was answered.
    std::uint32_t least = UINT32_MAX;
    std::uint32_t most = 0;
    int answered = 0;
    for (const Check& check : checks) {
        ++summary.checks;
        summary.echoesSent += check.echoesSent;
        summary.echoesLost += check.echoesLost();
        for (const std::uint32_t microseconds : check.roundTripsMicroseconds) {
            totalMicroseconds += microseconds;
            least = std::min(least, microseconds);
            most = std::max(most, microseconds);
            ++answered;
        }
    }
    if (answered > 0) {
        summary.minMs = least / 1000.0;
        summary.maxMs = most / 1000.0;
        // The sum is kept in 64 bits. For example, round trips of 300 and 500 µs give 800 / 2 /
        // 1000 = 0.4 ms.
        summary.avgMs = static_cast<double>(totalMicroseconds) / answered / 1000.0;
    }
    return summary;
}

void LatencyHistory::keepOnly(const std::vector<std::string>& hosts) {
    // A host missing from the list is dropped from both maps, so history and reason go together.
    const std::set<std::string, std::less<>> kept(hosts.begin(), hosts.end());
    std::erase_if(checks_, [&](const auto& entry) { return !kept.contains(entry.first); });
    std::erase_if(reasons_, [&](const auto& entry) { return !kept.contains(entry.first); });
}

} // namespace tally
