/*
 * Runs every submitted service check on one worker thread whose Qt event loop drives them all.
 * submit queues a request under mutex_ and either wakes the running thread or starts a new one;
 * run takes the queue in rounds and turns each entry into a QtServiceCheck that leaves the active
 * set when it ends. The thread ends once the queue is empty and it has idled for idleLife,
 * clearing running_ so the next submit starts another.
 */
#include "platform/linux/QtServicePoller.h"

#include "platform/linux/EnvironmentProxyFactory.h"
#include "platform/linux/QtServiceCheck.h"

#include <set>
#include <utility>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace tally {

namespace {

constexpr const char* kStopped = "the service checks were stopped";

} // namespace

QtServicePoller::QtServicePoller(std::shared_ptr<const Environment> environment,
                                 std::string trustedCertificates,
                                 std::chrono::milliseconds idleLife, ThreadStarter startThread,
                                 std::shared_ptr<NameLookups> lookups)
    : environment_(std::move(environment)), trustedCertificates_(std::move(trustedCertificates)),
      idleLife_(idleLife),
      startThread_(startThread ? std::move(startThread) : &QtServicePoller::startThread),
      lookups_(std::move(lookups)) {}

QtServicePoller::~QtServicePoller() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock, so submit refuses new work and the thread's next takeWork returns
        // false.
        stopping_ = true;
        wake();
    }
    if (thread_)
        thread_->wait();
    // takeWork leaves the queue alone once stopping_ is set, so requests the thread never took are
    // answered here, after it is gone.
    for (Pending& pending : queue_)
        pending.done(QtServiceCheck::notAttempted(kStopped));
}

bool QtServicePoller::startThread(QThread& thread) {
    thread.start();
    // A thread that already ran to its end also counts as started.
    return thread.isRunning() || thread.isFinished();
}

void QtServicePoller::submit(ServiceRequest request, Done done) {
    std::unique_lock lock(mutex_);
    if (stopping_) {
        // done runs without the lock, so it may call submit again without deadlocking on mutex_.
        lock.unlock();
        done(QtServiceCheck::notAttempted(kStopped));
        return;
    }
    queue_.push_back({std::move(request), std::move(done)});
    // A running thread takes the queue again once its current loop quits.
    if (running_) {
        wake();
        return;
    }
    // The thread before, if any, ended by itself and only needs waiting for.
    if (thread_)
        thread_->wait();
    thread_.reset(QThread::create([this] { run(); }));
    thread_->setObjectName("Service checks");
    running_ = true;
    if (startThread_(*thread_))
        return;
    running_ = false;
    thread_.reset();
    // The request pushed above is the last entry; it alone is answered as refused.
    Pending refused = std::move(queue_.back());
    queue_.pop_back();
    lock.unlock();
    refused.done(
        QtServiceCheck::notAttempted("no thread to check on: the system has none to spare"));
}

// Called with mutex_ held: has the thread look at the queue.
void QtServicePoller::wake() {
    // loop_ is null between rounds; the thread then takes the queue before it runs a loop again,
    // so no request is missed.
    if (loop_ != nullptr)
        QMetaObject::invokeMethod(loop_, "quit", Qt::QueuedConnection);
}

// The thread's body: rounds of taking the queued checks and running the event
// loop until a check is asked for, the poller goes, or it idled long enough.
void QtServicePoller::run() {
    // The proxies and the TLS configuration are made on the thread, once for its life, and shared
    // by every check it runs.
    EnvironmentProxyFactory proxies(environment_);
    const auto proxyFor = [&proxies](const QUrl& url) {
        const QList<QNetworkProxy> found = proxies.queryProxy(QNetworkProxyQuery(url));
        return found.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : found.front();
    };
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!trustedCertificates_.empty())
        tls.addCaCertificates(QString::fromStdString(trustedCertificates_));
    std::set<QtServiceCheck*> active;
    QTimer idle;
    idle.setSingleShot(true);
    bool idledOut = false;
    // Kept apart from the loop's quit, because a wake also quits the loop; only an idle time-out
    // may end the thread.
    QObject::connect(&idle, &QTimer::timeout, [&] { idledOut = true; });
    for (;;) {
        QEventLoop loop;
        QObject::connect(&idle, &QTimer::timeout, &loop, &QEventLoop::quit);
        std::vector<Pending> fresh;
        {
            const std::lock_guard lock(mutex_);
            if (!takeWork(fresh, active.empty() && idledOut))
                break;
            loop_ = &loop;
        }
        for (Pending& pending : fresh) {
            auto* check = new QtServiceCheck(
                std::move(pending.request), std::move(pending.done),
                [&](QtServiceCheck* ended) {
                    active.erase(ended);
                    ended->deleteLater();
                    if (active.empty())
                        idle.start(idleLife_);
                },
                lookups_);
            active.insert(check);
            // A new check cancels any idle time already counting.
            idle.stop();
            idledOut = false;
            check->start(tls, proxyFor);
        }
        // A round with no check under way still ends the thread after idleLife.
        if (active.empty() && !idle.isActive())
            idle.start(idleLife_);
        loop.exec();
        // loop_ is cleared under the lock, so wake never posts to a loop that is gone.
        const std::lock_guard lock(mutex_);
        loop_ = nullptr;
    }
    // A copy, because each stop ends its check, and ending erases it from active.
    const std::set<QtServiceCheck*> left = active;
    for (QtServiceCheck* check : left)
        check->stop(kStopped);
    for (QtServiceCheck* check : left)
        delete check;
    // Checks that ended last go with the thread's objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Called with mutex_ held.
bool QtServicePoller::takeWork(std::vector<Pending>& fresh, bool idle) {
    if (stopping_)
        return false;
    fresh.swap(queue_);
    // running_ is cleared under the same lock that saw the empty queue, so a later submit starts a
    // new thread.
    if (fresh.empty() && idle) {
        running_ = false;
        return false;
    }
    return true;
}

} // namespace tally
