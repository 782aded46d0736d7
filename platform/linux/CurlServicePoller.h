#pragma once

#include "platform/ServicePoller.h"

#include <chrono>
#include <curl/curl.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tally {

class CurlServiceTransfer;

// Every service check on one thread: a libcurl multi handle drives all
// checks under way at once, so a check costs a transfer, not a thread. The
// thread starts with the first check and ends by itself after idleLife
// without one, so an idle program keeps no thread for it. Destroying the
// poller ends the checks still under way as not attempted, without waiting
// for them.
class CurlServicePoller : public ServicePoller {
public:
    // Starts the poller's thread running body; throws std::system_error when
    // there is none to be had.
    using ThreadMaker = std::function<std::thread(std::function<void()> body)>;

    // trustedCertificates: a file of certificates to trust instead of the
    // system's; empty for the system's. Without makeThread, std::thread.
    explicit CurlServicePoller(std::string trustedCertificates = {},
                               std::chrono::milliseconds idleLife = std::chrono::seconds(3),
                               ThreadMaker makeThread = {});
    ~CurlServicePoller() override;
    CurlServicePoller(const CurlServicePoller&) = delete;
    CurlServicePoller& operator=(const CurlServicePoller&) = delete;

    void submit(ServiceRequest request, Done done) override;

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        ServiceRequest request;
        Done done;
    };
    using Transfers = std::map<CURL*, std::unique_ptr<CurlServiceTransfer>>;

    void run();
    // The checks asked for since the last call; false when the thread is to
    // end, because the poller is going or because it idled long enough.
    bool takeWork(std::vector<Pending>& fresh, bool idledOut);
    void start(Pending pending, Transfers& active);
    void collect(Transfers& active);
    void stopAll(Transfers& active);
    int waitMs(bool busy, Clock::time_point lastBusy) const;

    const std::string trustedCertificates_;
    const std::chrono::milliseconds idleLife_;
    const ThreadMaker makeThread_;
    CURLM* const multi_; // used by the poller's thread; woken from any

    std::mutex mutex_; // guards what follows
    std::vector<Pending> queue_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tally
