#pragma once

#include "fakes/ManualHandOver.h"
#include "platform/EchoPoller.h"
#include "platform/IcmpStatus.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tally::test {

// An echo poller whose outcomes the test decides per host, ended from the
// test's stand-in for the event loop (the hand-over's queue) as the real
// poller ends its requests from the event loop. Each host has a list of
// answers used one per request (the last one repeats); a host without one
// answers. Held requests wait until the test releases them. A refusal or a
// shortage ends each request before submit() returns, as the real poller
// does when it cannot open a socket.
class FakeEchoPoller : public EchoPoller {
public:
    struct Answer {
        int replies = 1;
        std::int32_t status = 0;
    };
    static Answer answered() { return {1, 0}; }
    static Answer timedOut() { return {0, IcmpStatus::RequestTimedOut}; }

    explicit FakeEchoPoller(std::shared_ptr<ManualHandOver> eventLoop)
        : eventLoop_(std::move(eventLoop)) {}

    // Every request ends at once with this reason when set: a shortage of
    // sockets when shortOfResources is, else pinging is not allowed.
    std::string setupFailure;
    bool shortOfResources = false;

    void answer(const std::string& host, std::vector<Answer> answers) {
        answers_[host] = std::deque<Answer>(answers.begin(), answers.end());
    }
    void hold() { held_ = true; }
    void release() {
        held_ = false;
        for (auto& [request, done] : std::exchange(waiting_, {}))
            end(request, std::move(done));
    }
    // Hosts as the requests named them, in the order submitted.
    const std::vector<std::string>& hostsPinged() const { return pinged_; }
    // Requests submitted and not yet ended.
    int outstanding() const { return outstanding_; }

    void submit(EchoRequest request, Done done) override {
        if (!setupFailure.empty()) {
            EchoOutcome refused;
            (shortOfResources ? refused.shortage : refused.setupError) = setupFailure;
            done(std::move(refused));
            return;
        }
        pinged_.push_back(request.host);
        ++outstanding_;
        if (held_)
            waiting_.emplace_back(std::move(request), std::move(done));
        else
            end(request, std::move(done));
    }

private:
    void end(const EchoRequest& request, Done done) {
        const Answer answer = nextAnswer(request.host);
        EchoOutcome outcome;
        outcome.answered = answer.replies != 0;
        if (outcome.answered)
            outcome.reply = {0x0100007Fu, 0, 3, 3250, static_cast<std::uint16_t>(request.dataSize),
                             "127.0.0.1"};
        else {
            outcome.errorText = IcmpStatus::text(answer.status);
            outcome.reason = IcmpStatus::failureReason(answer.status);
        }
        eventLoop_->post([this, done = std::move(done), outcome = std::move(outcome)]() mutable {
            --outstanding_;
            done(std::move(outcome));
        });
    }
    Answer nextAnswer(const std::string& host) {
        auto found = answers_.find(host);
        if (found == answers_.end() || found->second.empty())
            return answered();
        const Answer answer = found->second.front();
        if (found->second.size() > 1)
            found->second.pop_front();
        return answer;
    }

    std::shared_ptr<ManualHandOver> eventLoop_;
    std::map<std::string, std::deque<Answer>> answers_;
    std::vector<std::pair<EchoRequest, Done>> waiting_;
    std::vector<std::string> pinged_;
    bool held_ = false;
    int outstanding_ = 0;
};

} // namespace tally::test
