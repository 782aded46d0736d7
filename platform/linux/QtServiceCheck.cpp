#include "platform/linux/QtServiceCheck.h"

#include <algorithm>
#include <climits>
#include <utility>

#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>

namespace tally {

namespace {

constexpr const char* kUserAgent = "TallyLamp/2.22 service check";

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string textOf(const QString& text) {
    return text.toStdString();
}

} // namespace

QtServiceCheck::QtServiceCheck(ServiceRequest request, ServicePoller::Done done, Ended ended)
    : request_(std::move(request)), done_(std::move(done)), ended_(std::move(ended)) {
    timer_.setSingleShot(true);
    // A coarse timer may fire up to 5% early: a check gets its whole time.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { timedOut(); });
}

QtServiceCheck::~QtServiceCheck() {
    if (lookupId_ >= 0)
        QHostInfo::abortHostLookup(lookupId_);
}

void QtServiceCheck::start(QNetworkAccessManager* network, const QSslConfiguration& tls) {
    clock_.start();
    timer_.start(static_cast<int>(std::min<std::uint32_t>(request_.timeOutMs, INT_MAX)));
    if (request_.kind == ServiceRequest::Kind::Tcp)
        startTcp();
    else
        startHttp(*network, tls);
}

void QtServiceCheck::stop(const std::string& why) {
    finish(notAttempted(why));
}

ProbeOutcome QtServiceCheck::notAttempted(std::string why) {
    ProbeOutcome outcome;
    outcome.detail = why;
    outcome.shortage = std::move(why);
    return outcome;
}

// Qt keeps a looked-up name for up to a minute; a device that moved is seen
// by the check after that.
void QtServiceCheck::startTcp() {
    const QString host = QString::fromStdString(request_.host);
    if (QHostAddress address; address.setAddress(host)) {
        connectTo({address});
        return;
    }
    lookupId_ = QHostInfo::lookupHost(host, this, [this](const QHostInfo& found) {
        lookupId_ = -1;
        if (found.error() != QHostInfo::NoError || found.addresses().isEmpty()) {
            ProbeOutcome outcome;
            outcome.detail =
                "Unable to resolve " + request_.host + " (" + textOf(found.errorString()) + ")";
            finish(std::move(outcome));
            return;
        }
        connectTo(found.addresses());
    });
}

// Tries the first address; a refusal moves on to the next, the last one's
// error is the outcome.
void QtServiceCheck::connectTo(QList<QHostAddress> addresses) {
    if (socket_ != nullptr) {
        socket_->disconnect(this);
        socket_->deleteLater();
    }
    socket_ = new QTcpSocket(this);
    socket_->setProxy(QNetworkProxy::NoProxy);
    const QHostAddress address = addresses.takeFirst();
    const qint64 lookedUp = clock_.nsecsElapsed();
    connect(socket_, &QTcpSocket::connected, this, [this, lookedUp] {
        ProbeOutcome outcome;
        outcome.up = true;
        outcome.peer = textOf(socket_->peerAddress().toString());
        // The connection alone, without the name lookup before it.
        outcome.roundTripMicroseconds =
            static_cast<std::uint32_t>((clock_.nsecsElapsed() - lookedUp) / 1000);
        outcome.detail = "Connected to " + outcome.peer + " port " + std::to_string(request_.port);
        socket_->abort();
        finish(std::move(outcome));
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this, addresses] {
        if (!addresses.isEmpty()) {
            connectTo(addresses);
            return;
        }
        ProbeOutcome outcome;
        outcome.detail = socket_->error() == QAbstractSocket::ConnectionRefusedError
                             ? "Connection refused"
                             : textOf(socket_->errorString());
        finish(std::move(outcome));
    });
    socket_->connectToHost(address, request_.port);
}

// Redirects are followed here rather than by the stack, to http and https
// only and kMaxRedirects at most, all within the one time-out; certificates
// and host names are verified.
void QtServiceCheck::startHttp(QNetworkAccessManager& network, const QSslConfiguration& tls) {
    network_ = &network;
    tls_ = tls;
    get(QUrl(QString::fromStdString(request_.url)));
}

void QtServiceCheck::get(const QUrl& url) {
    QNetworkRequest asked(url);
    asked.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kUserAgent));
    asked.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
    asked.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    asked.setSslConfiguration(tls_);
    if (reply_ != nullptr) {
        reply_->disconnect(this);
        reply_->deleteLater();
    }
    reply_ = network_->get(asked);
    reply_->setParent(this);
    connect(reply_, &QNetworkReply::readyRead, this, [this] { bodyReached(); });
    connect(reply_, &QNetworkReply::finished, this, [this] { httpFinished(); });
}

int QtServiceCheck::status() const {
    return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The body of the final answer is of no interest: its first bytes end the
// check. A redirect's body is read to its end.
void QtServiceCheck::bodyReached() {
    if (status() != 0 && !isRedirect(status()))
        answered();
}

void QtServiceCheck::answered() {
    ProbeOutcome outcome;
    outcome.detail = "HTTP status " + std::to_string(status());
    outcome.up = status() < 400;
    outcome.roundTripMicroseconds = elapsedMicroseconds();
    outcome.peer = peer();
    finish(std::move(outcome));
}

// The stack does not tell which address answered; a numeric host is it.
std::string QtServiceCheck::peer() const {
    QHostAddress numeric;
    return numeric.setAddress(reply_->url().host()) ? textOf(numeric.toString()) : std::string();
}

void QtServiceCheck::httpFinished() {
    if (status() == 0) {
        ProbeOutcome outcome;
        outcome.detail = textOf(reply_->errorString());
        finish(std::move(outcome));
        return;
    }
    const QUrl target = reply_->url().resolved(
        reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
    if (!isRedirect(status()) || target == reply_->url()) {
        answered();
        return;
    }
    std::string refused;
    if (redirects_ == ServiceRequest::kMaxRedirects)
        refused =
            "Too many redirects (more than " + std::to_string(ServiceRequest::kMaxRedirects) + ")";
    else if (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https"))
        refused = "Redirect to " + textOf(target.scheme()) + " refused";
    if (!refused.empty()) {
        ProbeOutcome outcome;
        outcome.detail = refused;
        outcome.peer = peer();
        finish(std::move(outcome));
        return;
    }
    ++redirects_;
    get(target);
}

void QtServiceCheck::timedOut() {
    ProbeOutcome outcome;
    outcome.detail =
        request_.kind == ServiceRequest::Kind::Tcp
            ? "Connection timed out"
            : "Operation timed out after " + std::to_string(request_.timeOutMs) + " milliseconds";
    finish(std::move(outcome));
}

// Hands the outcome over once, stops whatever is still under way and tells
// the owner the check is over.
void QtServiceCheck::finish(ProbeOutcome outcome) {
    if (!done_)
        return;
    timer_.stop();
    if (lookupId_ >= 0) {
        QHostInfo::abortHostLookup(lookupId_);
        lookupId_ = -1;
    }
    if (socket_ != nullptr)
        socket_->disconnect(this);
    if (reply_ != nullptr) {
        reply_->disconnect(this);
        reply_->abort();
    }
    if (socket_ != nullptr)
        socket_->abort();
    ServicePoller::Done done = std::move(done_);
    done_ = nullptr;
    done(std::move(outcome));
    if (ended_)
        ended_(this);
}

std::uint32_t QtServiceCheck::elapsedMicroseconds() const {
    return static_cast<std::uint32_t>(clock_.nsecsElapsed() / 1000);
}

} // namespace tally
