#include "platform/linux/CurlServicePoller.h"

#include "platform/linux/CurlServiceTransfer.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace tally {

namespace {

// How long the thread waits at most between looks at its transfers; libcurl
// shortens it to its own next time-out.
constexpr int kLongestWaitMs = 1000;

CURLM* makeMulti() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return curl_multi_init();
}

} // namespace

CurlServicePoller::CurlServicePoller(std::string trustedCertificates,
                                     std::chrono::milliseconds idleLife, ThreadMaker makeThread)
    : trustedCertificates_(std::move(trustedCertificates)), idleLife_(idleLife),
      makeThread_(makeThread
                      ? std::move(makeThread)
                      : [](std::function<void()> body) { return std::thread(std::move(body)); }),
      multi_(makeMulti()) {}

CurlServicePoller::~CurlServicePoller() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        if (multi_ != nullptr)
            curl_multi_wakeup(multi_);
    }
    if (thread_.joinable())
        thread_.join();
    for (Pending& pending : queue_)
        pending.done(CurlServiceTransfer::notAttempted("the service checks were stopped"));
    if (multi_ != nullptr)
        curl_multi_cleanup(multi_);
}

void CurlServicePoller::submit(ServiceRequest request, Done done) {
    std::unique_lock lock(mutex_);
    if (stopping_ || multi_ == nullptr) {
        lock.unlock();
        done(CurlServiceTransfer::notAttempted(multi_ == nullptr
                                                   ? "No HTTP client could be set up"
                                                   : "the service checks were stopped"));
        return;
    }
    queue_.push_back({std::move(request), std::move(done)});
    if (running_) {
        curl_multi_wakeup(multi_);
        return;
    }
    // The thread before, if any, ended by itself and only needs joining.
    if (thread_.joinable())
        thread_.join();
    try {
        thread_ = makeThread_([this] { run(); });
        running_ = true;
    } catch (const std::system_error& failure) {
        Pending refused = std::move(queue_.back());
        queue_.pop_back();
        lock.unlock();
        refused.done(CurlServiceTransfer::notAttempted(std::string("no thread to check on: ") +
                                                       failure.what()));
    }
}

void CurlServicePoller::run() {
    Transfers active;
    Clock::time_point lastBusy = Clock::now();
    for (;;) {
        std::vector<Pending> fresh;
        if (!takeWork(fresh, active.empty() && Clock::now() - lastBusy >= idleLife_))
            break;
        for (Pending& pending : fresh)
            start(std::move(pending), active);
        int stillRunning = 0;
        curl_multi_perform(multi_, &stillRunning);
        collect(active);
        if (!active.empty() || !fresh.empty())
            lastBusy = Clock::now();
        curl_multi_poll(multi_, nullptr, 0, waitMs(!active.empty(), lastBusy), nullptr);
    }
    stopAll(active);
}

bool CurlServicePoller::takeWork(std::vector<Pending>& fresh, bool idledOut) {
    const std::lock_guard lock(mutex_);
    if (stopping_)
        return false;
    fresh.swap(queue_);
    if (fresh.empty() && idledOut) {
        running_ = false;
        return false;
    }
    return true;
}

void CurlServicePoller::start(Pending pending, Transfers& active) {
    auto transfer = std::make_unique<CurlServiceTransfer>(
        std::move(pending.request), std::move(pending.done), trustedCertificates_);
    if (transfer->handle() == nullptr) {
        transfer->finish(CurlServiceTransfer::notAttempted("No HTTP client could be set up"));
        return;
    }
    const CURLMcode added = curl_multi_add_handle(multi_, transfer->handle());
    if (added != CURLM_OK) {
        transfer->finish(CurlServiceTransfer::notAttempted(curl_multi_strerror(added)));
        return;
    }
    CURL* handle = transfer->handle();
    active.emplace(handle, std::move(transfer));
}

void CurlServicePoller::collect(Transfers& active) {
    int left = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        const auto found = active.find(message->easy_handle);
        if (found == active.end())
            continue;
        const CURLcode result = message->data.result;
        std::unique_ptr<CurlServiceTransfer> transfer = std::move(found->second);
        active.erase(found);
        ProbeOutcome outcome = transfer->outcome(result);
        curl_multi_remove_handle(multi_, transfer->handle());
        transfer->finish(std::move(outcome));
    }
}

void CurlServicePoller::stopAll(Transfers& active) {
    for (auto& [handle, transfer] : active) {
        curl_multi_remove_handle(multi_, handle);
        transfer->finish(CurlServiceTransfer::notAttempted("the service checks were stopped"));
    }
    active.clear();
}

int CurlServicePoller::waitMs(bool busy, Clock::time_point lastBusy) const {
    if (busy)
        return kLongestWaitMs;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(lastBusy + idleLife_ - Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 1, kLongestWaitMs));
}

} // namespace tally
