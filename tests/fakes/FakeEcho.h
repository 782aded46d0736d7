#pragma once

#include "platform/IcmpEcho.h"
#include "platform/IcmpStatus.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tally::test {

// Echo objects whose outcome the test decides per host. Each host has a
// list of answers used one per ping (the last one repeats); a host without
// one answers. Pings can be held in flight until the test releases them.
class FakeEchoFactory : public IcmpEchoFactory {
public:
    struct Answer {
        int replies = 1;
        std::int32_t status = 0;
    };
    static Answer answered() { return {1, 0}; }
    static Answer timedOut() { return {0, IcmpStatus::RequestTimedOut}; }

    // Every create() throws this message when set, as a shortage of
    // descriptors or memory when setupShortOfResources is.
    std::string setupFailure;
    bool setupShortOfResources = false;

    void answer(const std::string& host, std::vector<Answer> answers) {
        const std::lock_guard lock(state_->mutex);
        state_->answers[host] = std::deque<Answer>(answers.begin(), answers.end());
    }
    void hold() {
        const std::lock_guard lock(state_->mutex);
        state_->held = true;
    }
    void release() {
        const std::lock_guard lock(state_->mutex);
        state_->held = false;
        state_->changed.notify_all();
    }
    // Hosts as the echo objects were given them, in the order pinged.
    std::vector<std::string> hostsPinged() const {
        const std::lock_guard lock(state_->mutex);
        return state_->pinged;
    }

    std::unique_ptr<IcmpEcho> create() const override {
        if (!setupFailure.empty())
            throw EchoSetupError(setupFailure, setupShortOfResources);
        return std::make_unique<Echo>(state_);
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::map<std::string, std::deque<Answer>> answers;
        std::vector<std::string> pinged;
        bool held = false;
    };

    class Echo : public IcmpEcho {
    public:
        explicit Echo(std::shared_ptr<State> state) : state_(std::move(state)) {}
        void setDataSize(std::int32_t bytes) override { size_ = bytes; }
        void setTimeOut(std::uint32_t) override {}
        void setTtl(std::uint32_t) override {}
        void setIpFlags(std::uint32_t) override {}
        void setHost(const std::string& host) override { host_ = host; }
        void resolveHost() override {}
        int sendEcho() override {
            std::unique_lock lock(state_->mutex);
            state_->pinged.push_back(host_);
            state_->changed.wait_for(lock, std::chrono::seconds(10), [&] { return !state_->held; });
            Answer answer;
            auto found = state_->answers.find(host_);
            if (found != state_->answers.end() && !found->second.empty()) {
                answer = found->second.front();
                if (found->second.size() > 1)
                    found->second.pop_front();
            }
            status_ = answer.status;
            if (answer.replies != 0)
                reply_ = {0x0100007Fu, 0, 3, 3250, static_cast<std::uint16_t>(size_), "127.0.0.1"};
            return answer.replies;
        }
        const EchoReply& lastReply() const override { return reply_; }
        std::int32_t lastStatus() const override { return status_; }
        std::string statusText() const override { return IcmpStatus::text(status_); }
        const std::string& addressText() const override { return host_; }
        const std::string& resolvedName() const override { return host_; }
        bool resolved() const override { return true; }

    private:
        std::shared_ptr<State> state_;
        std::string host_;
        std::int32_t size_ = 0;
        std::int32_t status_ = 0;
        EchoReply reply_;
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace tally::test
