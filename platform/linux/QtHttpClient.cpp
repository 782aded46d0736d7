/*
 * Issues GET requests through a Qt network manager that is made on first use and dropped when
 * idle. get escapes the URL, asks manager() for the manager, which also restarts a repeating idle
 * check, and wraps the reply in a QtHttpRequest that owns it. The request arms a single-shot timer
 * that aborts the reply; an abort ends in the finished signal too, so time-out, failure and
 * success all pass through finish. Every two seconds dropManagerIfIdle deletes the manager once no
 * reply remains its child.
 */
#include "platform/linux/QtHttpClient.h"

#include "platform/linux/EnvironmentProxyFactory.h"
#include "platform/linux/UrlEscaping.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace tally {

namespace {

// How often a manager is looked at for replies still alive.
constexpr int kIdleCheckMs = 2'000;

// Owns one reply. Finishing, failing and timing out all end in finish(),
// which hands the outcome over exactly once.
class QtHttpRequest : public HttpRequest {
public:
    QtHttpRequest(QNetworkReply* reply, int timeoutMs, HttpClient::Progress progress,
                  HttpClient::Finished finished)
        : reply_(reply), progress_(std::move(progress)), finished_(std::move(finished)) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, reply, &QNetworkReply::abort);
        // The reply is the context object of these lambdas, so Qt cuts them when it is deleted;
        // finish and the destructor cut them earlier still.
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [this](qint64 received, qint64 total) {
                             if (progress_)
                                 progress_(received, total);
                         });
        QObject::connect(reply, &QNetworkReply::finished, reply, [this] { finish(); });
        timer_.start(timeoutMs);
        if (reply->isFinished()) // failed before any connection could see it
            QTimer::singleShot(0, reply, [this] { finish(); });
    }

    ~QtHttpRequest() override {
        if (!reply_)
            return;
        // Disconnecting before abort keeps the finished signal that abort raises from reaching an
        // object being destroyed, so finished_ never runs once a request is dropped.
        QObject::disconnect(reply_, nullptr, nullptr, nullptr);
        reply_->abort();
        reply_->deleteLater();
    }
    QtHttpRequest(const QtHttpRequest&) = delete;
    QtHttpRequest& operator=(const QtHttpRequest&) = delete;

private:
    void finish() {
        if (!reply_)
            return;
        timer_.stop();
        // reply_ is cleared first, so a repeated finished signal or the queued zero-delay call
        // returns at once and the handler runs at most once.
        QNetworkReply* reply = reply_;
        reply_ = nullptr;
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        // deleteLater leaves deletion to the event loop, so the reply can still be read below.
        reply->deleteLater();

        HttpResult result;
        // Only a reply without error hands over its body; an abort by the time-out reports an
        // error, so a timed-out request gives ok false and an empty body.
        result.ok = reply->error() == QNetworkReply::NoError;
        if (result.ok) {
            const QByteArray body = reply->readAll();
            result.body.assign(body.constData(), static_cast<std::size_t>(body.size()));
        }
        // The handler may destroy this request: nothing is touched after it.
        HttpClient::Finished finished = std::move(finished_);
        if (finished)
            finished(result);
    }

    QPointer<QNetworkReply> reply_;
    QTimer timer_;
    HttpClient::Progress progress_;
    HttpClient::Finished finished_;
};

} // namespace

QtHttpClient::QtHttpClient(std::shared_ptr<const Environment> environment)
    : environment_(std::move(environment)) {}
QtHttpClient::~QtHttpClient() = default;

QNetworkAccessManager& QtHttpClient::manager() {
    // The idle timer is made once and outlives each manager it drops.
    if (!idleCheck_) {
        idleCheck_ = std::make_unique<QTimer>();
        idleCheck_->setInterval(kIdleCheckMs);
        QObject::connect(idleCheck_.get(), &QTimer::timeout, [this] { dropManagerIfIdle(); });
    }
    if (!manager_) {
        manager_ = std::make_unique<QNetworkAccessManager>();
        manager_->setProxyFactory(new EnvironmentProxyFactory(environment_));
        manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    // Every use restarts the countdown, so the first idle check comes two seconds after the latest
    // request.
    idleCheck_->start();
    return *manager_;
}

// Replies are the manager's children until they are deleted, which a
// finished request leaves to the event loop.
void QtHttpClient::dropManagerIfIdle() {
    // While replies are left, the check simply repeats on the next tick; with none, or no manager
    // at all, the timer stops until manager() runs again.
    if (manager_ && !manager_->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly).isEmpty())
        return;
    idleCheck_->stop();
    manager_.reset();
}

std::unique_ptr<HttpRequest> QtHttpClient::get(const std::string& url, Progress progress,
                                               Finished finished) {
    const std::string wire = escapeUrlForWire(url);
    QNetworkRequest request(QUrl::fromEncoded(
        QByteArray(wire.data(), static_cast<qsizetype>(wire.size())), QUrl::StrictMode));
    QNetworkReply* reply = manager().get(request);
    return std::make_unique<QtHttpRequest>(reply, timeoutMs_, std::move(progress),
                                           std::move(finished));
}

void QtHttpClient::setTimeoutMs(int milliseconds) {
    // Zero or negative values are ignored and the previous time-out stays.
    if (milliseconds > 0)
        timeoutMs_ = milliseconds;
}

} // namespace tally
