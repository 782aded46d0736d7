/*
 * Builds the poller's request from a job's own properties, and keeps a process-wide count of jobs
 * in flight together with its running maximum.
 */
#include "monitor/EchoJob.h"

namespace tally {

namespace {

std::string trimmedBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    // Keeps the span from the first to the last non-blank character, so " a.b " gives start 1 and
    // length 3 - 1 + 1 = 3, which is "a.b".
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

void EchoJob::enter() {
    // fetch_add returns the count before this job, so adding one gives the count that includes it.
    const int now = running_.fetch_add(1) + 1;
    int seen = peak_.load();
    // On a failed exchange, seen is reloaded with the current peak. The loop ends once the peak is
    // already at least now.
    while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
    }
}

EchoRequest EchoJob::request() const {
    EchoRequest request;
    request.host = trimmedBlanks(hostName_);
    if (size_ != 0)
        request.dataSize = size_;
    if (timeOut_ != 0)
        request.timeOutMs = static_cast<std::uint32_t>(timeOut_);
    if (ttl_ != 0)
        request.ttl = static_cast<std::uint32_t>(ttl_);
    return request;
}

} // namespace tally
