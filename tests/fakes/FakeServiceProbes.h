#pragma once

#include "platform/HttpProbe.h"
#include "platform/TcpProbe.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tally::test {

// TCP and HTTP checks that answer as the test says, keyed by "HOST:PORT" or
// the URL, and record what they were asked ("tcp HOST:PORT TIMEOUT",
// "http URL TIMEOUT"). Anything not set is down with "no answer".
class FakeServiceProbes : public TcpProbe, public HttpProbe {
public:
    void answer(const std::string& target, ProbeOutcome outcome) {
        const std::lock_guard lock(mutex_);
        answers_[target] = std::move(outcome);
    }
    std::vector<std::string> asked() const {
        const std::lock_guard lock(mutex_);
        return asked_;
    }

    ProbeOutcome connect(const std::string& host, std::uint16_t port,
                         std::uint32_t timeOutMs) const override {
        return lookUp("tcp", host + ":" + std::to_string(port), timeOutMs);
    }
    ProbeOutcome get(const std::string& url, std::uint32_t timeOutMs) const override {
        return lookUp("http", url, timeOutMs);
    }

    static ProbeOutcome up(std::uint32_t microseconds, std::string detail) {
        return {true, microseconds, "10.0.0.9", std::move(detail)};
    }
    static ProbeOutcome down(std::string detail) { return {false, 0, "", std::move(detail)}; }

private:
    ProbeOutcome lookUp(const char* kind, const std::string& target,
                        std::uint32_t timeOutMs) const {
        const std::lock_guard lock(mutex_);
        asked_.push_back(std::string(kind) + " " + target + " " + std::to_string(timeOutMs));
        const auto found = answers_.find(target);
        return found != answers_.end() ? found->second : down("no answer");
    }

    mutable std::mutex mutex_;
    std::map<std::string, ProbeOutcome> answers_;
    mutable std::vector<std::string> asked_;
};

} // namespace tally::test
