#pragma once

#include "platform/ServicePoller.h"
#include "platform/linux/NameLookups.h"
#include "platform/linux/ProcessEnvironment.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QObject;
class QThread;

namespace tally {

// Every service check on one thread of the poller's own, whose Qt event loop
// drives all checks under way at once, so a check costs a socket, not a
// thread; names go to the program's name look-ups (NameLookups). An http check goes through the
// proxy that the environment's http_proxy, https_proxy and no_proxy name (ProxyChoice); a tcp check
// always connects directly. The thread starts with the first check and ends by itself after
// idleLife without one, so an idle program keeps no thread for it. Destroying the poller ends the
// checks still under way or queued as not attempted, without waiting for their time-outs. Needs a
// QCoreApplication.
class QtServicePoller : public ServicePoller {
public:
    // Starts thread; false when there is no thread to be had.
    using ThreadStarter = std::function<bool(QThread& thread)>;

    // environment: read on the poller's thread. trustedCertificates: a file
    // of certificates to trust besides the system's; empty for the system's
    // alone. Without startThread, startThread() below.
    explicit QtServicePoller(
        std::shared_ptr<const Environment> environment = std::make_shared<ProcessEnvironment>(),
        std::string trustedCertificates = {},
        std::chrono::milliseconds idleLife = std::chrono::seconds(3),
        ThreadStarter startThread = {},
        std::shared_ptr<NameLookups> lookups = NameLookups::shared());
    ~QtServicePoller() override;
    QtServicePoller(const QtServicePoller&) = delete;
    QtServicePoller& operator=(const QtServicePoller&) = delete;

    void submit(ServiceRequest request, Done done) override;

    static bool startThread(QThread& thread);

private:
    struct Pending {
        ServiceRequest request;
        Done done;
    };

    void run();
    // The checks asked for since the last call; false when the loop is to
    // end, because the poller is going or because it idled long enough.
    bool takeWork(std::vector<Pending>& fresh, bool idle);
    void wake();

    const std::shared_ptr<const Environment> environment_;
    const std::string trustedCertificates_;
    const std::chrono::milliseconds idleLife_;
    const ThreadStarter startThread_;
    const std::shared_ptr<NameLookups> lookups_;

    std::mutex mutex_; // guards what follows
    std::vector<Pending> queue_;
    QObject* loop_ = nullptr; // in the thread, while it takes work
    bool running_ = false;
    bool stopping_ = false;
    std::unique_ptr<QThread> thread_;
};

} // namespace tally
