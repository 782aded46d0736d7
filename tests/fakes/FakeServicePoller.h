#pragma once

#include "platform/ServicePoller.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tally::test {

// Service checks that answer as the test says, at once on the asking
// thread, keyed by "HOST:PORT" or the URL, and record what they were asked
// ("tcp HOST:PORT TIMEOUT", "http URL TIMEOUT"). Anything not set is down
// with "no answer".
class FakeServicePoller : public ServicePoller {
public:
    void answer(const std::string& target, ProbeOutcome outcome) {
        const std::lock_guard lock(mutex_);
        answers_[target] = std::move(outcome);
    }
    std::vector<std::string> asked() const {
        const std::lock_guard lock(mutex_);
        return asked_;
    }

    void submit(ServiceRequest request, Done done) override {
        const bool tcp = request.kind == ServiceRequest::Kind::Tcp;
        done(lookUp(tcp ? "tcp" : "http",
                    tcp ? request.host + ":" + std::to_string(request.port) : request.url,
                    request.timeOutMs));
    }

    static ProbeOutcome up(std::uint32_t microseconds, std::string detail) {
        return {true, microseconds, "10.0.0.9", std::move(detail), "", ""};
    }
    static ProbeOutcome down(std::string detail, std::string reason = {}) {
        return {false, 0, "", std::move(detail), "", std::move(reason)};
    }
    static ProbeOutcome notAttempted(std::string why) { return {false, 0, "", why, why, ""}; }

private:
    ProbeOutcome lookUp(const char* kind, const std::string& target, std::uint32_t timeOutMs) {
        const std::lock_guard lock(mutex_);
        asked_.push_back(std::string(kind) + " " + target + " " + std::to_string(timeOutMs));
        const auto found = answers_.find(target);
        return found != answers_.end() ? found->second : down("no answer");
    }

    mutable std::mutex mutex_;
    std::map<std::string, ProbeOutcome> answers_;
    std::vector<std::string> asked_;
};

} // namespace tally::test
