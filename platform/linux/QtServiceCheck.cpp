#include "platform/linux/QtServiceCheck.h"

#include "platform/linux/NameLookups.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

#include <QHostAddress>
#include <QRegularExpression>
#include <QSslSocket>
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

std::string textOf(const QByteArray& text) {
    return text.toStdString();
}

// A literal address in its usual form, or nothing for a name.
std::optional<QString> literalAddress(const QString& host) {
    QHostAddress address;
    if (!address.setAddress(host))
        return std::nullopt;
    return address.toString();
}

QByteArray basicCredentials(const QString& user, const QString& password) {
    return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

// "host" or "host:port" as the Host header wants it, IPv6 in brackets.
QByteArray hostHeader(const QUrl& url) {
    const QString host = url.host(QUrl::FullyEncoded);
    QByteArray header =
        host.contains(QLatin1Char(':')) ? "[" + host.toLatin1() + "]" : host.toLatin1();
    if (url.port() != -1)
        header += ":" + QByteArray::number(url.port());
    return header;
}

std::string socketReason(QAbstractSocket::SocketError error, const QString& text) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return "connection refused";
    case QAbstractSocket::HostNotFoundError:
        return "name not found";
    case QAbstractSocket::SocketTimeoutError:
        return "time-out";
    case QAbstractSocket::RemoteHostClosedError:
        return "connection closed before an answer";
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::UnknownSocketError:
        return "unreachable (" + textOf(text) + ")";
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return "TLS: " + textOf(text);
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return "proxy: " + textOf(text);
    default:
        return textOf(text);
    }
}

// Another address may answer where this one could not be reached.
bool worthAnotherAddress(QAbstractSocket::SocketError error) {
    return error == QAbstractSocket::ConnectionRefusedError ||
           error == QAbstractSocket::NetworkError || error == QAbstractSocket::SocketTimeoutError;
}

// The end of an answer's head (after its blank line), or -1.
qsizetype headEnd(const QByteArray& answer) {
    const qsizetype crlf = answer.indexOf("\r\n\r\n");
    const qsizetype lf = answer.indexOf("\n\n");
    if (crlf < 0)
        return lf < 0 ? -1 : lf + 2;
    return lf >= 0 && lf < crlf ? lf + 2 : crlf + 4;
}

} // namespace

// What a look-up thread hands its answer to; cleared under the lock when the
// check goes, so a late answer finds nobody.
struct QtServiceCheck::Mailbox {
    std::mutex mutex;
    QObject* receiver = nullptr;
};

QtServiceCheck::QtServiceCheck(ServiceRequest request, ServicePoller::Done done, Ended ended,
                               std::shared_ptr<NameLookups> lookups)
    : request_(std::move(request)), done_(std::move(done)), ended_(std::move(ended)),
      lookups_(std::move(lookups)), mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->receiver = this;
    timer_.setSingleShot(true);
    // A coarse timer may fire up to 5% early: a check gets its whole time.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { timedOut(); });
}

QtServiceCheck::~QtServiceCheck() {
    {
        const std::lock_guard lock(mailbox_->mutex);
        mailbox_->receiver = nullptr;
    }
    if (ticket_ != 0)
        lookups_->cancel(ticket_);
}

void QtServiceCheck::start(const QSslConfiguration& tls,
                           std::function<QNetworkProxy(const QUrl&)> proxyFor) {
    clock_.start();
    timer_.start(static_cast<int>(std::min<std::uint32_t>(request_.timeOutMs, INT_MAX)));
    tls_ = tls;
    proxyFor_ = std::move(proxyFor);
    if (request_.kind == ServiceRequest::Kind::Http) {
        get(QUrl(QString::fromStdString(request_.url)));
        return;
    }
    route_ = {};
    route_.port = request_.port;
    lookUp(QString::fromStdString(request_.host), [this](QStringList found) { connectTo(found); });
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

// A literal address needs no look-up; a name's answer comes from a look-up
// thread through the mailbox, or at once when it is kept.
void QtServiceCheck::lookUp(const QString& host, std::function<void(QStringList)> found) {
    step_ = Step::LookingUp;
    if (const auto literal = literalAddress(host)) {
        found({*literal});
        return;
    }
    const std::string name = textOf(host);
    ticket_ = lookups_->lookUp(name, [mailbox = mailbox_, this, name,
                                      found = std::move(found)](const NameLookups::Answer& answer) {
        const std::lock_guard lock(mailbox->mutex);
        if (mailbox->receiver == nullptr)
            return;
        QMetaObject::invokeMethod(
            mailbox->receiver,
            [this, name, found, answer] {
                ticket_ = 0;
                if (!done_)
                    return;
                if (answer.addresses.empty()) {
                    fail(answer.notFound ? "name not found"
                                         : "name look-up failed (" + answer.error + ")",
                         "Unable to resolve " + name + " (" + answer.error + ")");
                    return;
                }
                namesLookedUp_.push_back(name);
                QStringList addresses;
                for (const std::string& address : answer.addresses)
                    addresses.push_back(QString::fromStdString(address));
                found(addresses);
            },
            Qt::QueuedConnection);
    });
}

// Tries the first address; one that cannot be reached moves on to the next,
// the last one's error is the outcome.
void QtServiceCheck::connectTo(QStringList addresses) {
    step_ = Step::Connecting;
    dropSocket();
    const bool http = request_.kind == ServiceRequest::Kind::Http;
    const bool tls = http && url_.scheme() == QLatin1String("https");
    socket_ = tls ? new QSslSocket(this) : new QTcpSocket(this);
    // Qt buffers no more than one head of the answer.
    socket_->setReadBufferSize(ServiceRequest::kMaxHeadBytes + 4);
    socket_->setProxy(route_.socketProxy);
    const QString address = addresses.takeFirst();
    connectStartNs_ = clock_.nsecsElapsed();
    connect(socket_, &QAbstractSocket::errorOccurred, this,
            [this, addresses] { socketFailed(addresses); });
    if (!http) {
        connect(socket_, &QAbstractSocket::connected, this, [this] { tcpConnected(); });
        socket_->connectToHost(address, route_.port);
        return;
    }
    connect(socket_, &QIODevice::readyRead, this, [this] { readAnswer(); });
    if (!tls) {
        connect(socket_, &QAbstractSocket::connected, this, [this] { sendRequest(); });
        socket_->connectToHost(address, route_.port);
        return;
    }
    auto* secure = static_cast<QSslSocket*>(socket_);
    secure->setSslConfiguration(tls_);
    connect(secure, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        if (tlsError_.empty() && !errors.isEmpty())
            tlsError_ = textOf(errors.first().errorString());
    });
    connect(secure, &QSslSocket::encrypted, this, [this] { sendRequest(); });
    // Certificates are checked against the URL's host, whatever address
    // was connected to.
    secure->connectToHostEncrypted(address, route_.port, url_.host());
}

void QtServiceCheck::tcpConnected() {
    if (late())
        return timedOut();
    ProbeOutcome outcome;
    outcome.up = true;
    outcome.peer = textOf(socket_->peerAddress().toString());
    // The connection alone, without the name lookup before it.
    outcome.roundTripMicroseconds =
        static_cast<std::uint32_t>((clock_.nsecsElapsed() - connectStartNs_) / 1000);
    outcome.detail = "Connected to " + outcome.peer + " port " + std::to_string(request_.port);
    finish(std::move(outcome));
}

void QtServiceCheck::socketFailed(QStringList addresses) {
    const QAbstractSocket::SocketError error = socket_->error();
    if (!addresses.isEmpty() && step_ == Step::Connecting && worthAnotherAddress(error)) {
        connectTo(addresses);
        return;
    }
    if (!tlsError_.empty())
        return fail("TLS: " + tlsError_);
    const std::string reason = socketReason(error, socket_->errorString());
    if (error == QAbstractSocket::ConnectionRefusedError)
        return fail(reason, "Connection refused");
    fail(reason, textOf(socket_->errorString()));
}

// The route to url: straight to its host, to a plain http proxy that is
// asked for the whole URL, or through a proxy's tunnel (https, SOCKS) that
// looks the host up itself.
void QtServiceCheck::get(const QUrl& url) {
    url_ = url;
    answer_.clear();
    tlsError_.clear();
    dropSocket();
    proxy_ = proxyFor_ ? proxyFor_(url) : QNetworkProxy(QNetworkProxy::NoProxy);
    const quint16 urlPort =
        static_cast<quint16>(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
    route_ = {};
    if (proxy_.type() != QNetworkProxy::HttpProxy && proxy_.type() != QNetworkProxy::Socks5Proxy) {
        route_.port = urlPort;
        lookUp(url.host(), [this](QStringList found) { connectTo(found); });
        return;
    }
    route_.direct = false;
    const bool tunnel =
        proxy_.type() == QNetworkProxy::Socks5Proxy || url.scheme() == QLatin1String("https");
    lookUp(proxy_.hostName(), [this, tunnel, urlPort](QStringList found) {
        if (!tunnel) {
            route_.port = proxy_.port();
            route_.absoluteForm = true;
            connectTo(found);
            return;
        }
        QNetworkProxy numeric = proxy_;
        numeric.setHostName(found.front());
        route_.socketProxy = numeric;
        route_.port = urlPort;
        connectTo({url_.host()});
    });
}

// A GET of the URL; the body, if any, is never read.
void QtServiceCheck::sendRequest() {
    if (late())
        return timedOut();
    step_ = Step::Answering;
    QByteArray target =
        route_.absoluteForm
            ? url_.toEncoded(QUrl::RemoveFragment | QUrl::RemoveUserInfo)
            : url_.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";
    QByteArray asked = "GET " + target + " HTTP/1.1\r\nHost: " + hostHeader(url_) +
                       "\r\nUser-Agent: " + kUserAgent + "\r\nAccept: */*\r\nConnection: close\r\n";
    if (!url_.userName().isEmpty())
        asked += "Authorization: " + basicCredentials(url_.userName(), url_.password()) + "\r\n";
    if (route_.absoluteForm && !proxy_.user().isEmpty())
        asked +=
            "Proxy-Authorization: " + basicCredentials(proxy_.user(), proxy_.password()) + "\r\n";
    socket_->write(asked + "\r\n");
}

// Reads the head, never more of it than the limit; interim answers (1xx)
// are passed over.
void QtServiceCheck::readAnswer() {
    if (!done_ || step_ != Step::Answering)
        return;
    if (late())
        return timedOut();
    const qint64 room = ServiceRequest::kMaxHeadBytes + 4 - answer_.size();
    answer_ += socket_->read(std::max<qint64>(room, 0));
    for (qsizetype end; (end = headEnd(answer_)) >= 0;) {
        const QByteArray head = answer_.left(end);
        static const QRegularExpression interim(QStringLiteral("^HTTP/\\d\\.\\d 1\\d\\d[ \\r\\n]"));
        if (!interim.match(QString::fromLatin1(head.left(16))).hasMatch() ||
            head.startsWith("HTTP/1.1 101"))
            return judgeHead(head);
        answer_.remove(0, end);
    }
    if (answer_.size() > ServiceRequest::kMaxHeadBytes)
        fail("answer too large",
             "Answer head larger than " + std::to_string(ServiceRequest::kMaxHeadBytes) + " bytes");
}

// The status line and Location decide: a status from 100 to 599, up
// below 400.
void QtServiceCheck::judgeHead(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    const QByteArray first = lines.front().trimmed();
    static const QRegularExpression statusLine(QStringLiteral("^HTTP/\\d\\.\\d (\\d{3})(?: .*)?$"));
    const auto match = statusLine.match(QString::fromLatin1(first));
    const int status = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (status < 100 || status > 599)
        return fail("bad answer", "Not an HTTP status line: " + textOf(first.left(80)));
    QByteArray location;
    for (const QByteArray& line : lines)
        if (line.size() > 9 && line.left(9).toLower() == "location:")
            location = line.mid(9).trimmed();
    // A redirect to itself is a loop like any other, cut at the limit.
    if (isRedirect(status) && !location.isEmpty())
        return follow(url_.resolved(QUrl::fromEncoded(location)), status);
    ProbeOutcome outcome;
    outcome.detail = "HTTP status " + std::to_string(status);
    outcome.up = status < 400;
    if (!outcome.up)
        outcome.reason = "HTTP " + std::to_string(status);
    outcome.roundTripMicroseconds = elapsedMicroseconds();
    outcome.peer = peer();
    finish(std::move(outcome));
}

// Redirects are followed here, to http and https only and kMaxRedirects at
// most, all within the one time-out.
void QtServiceCheck::follow(const QUrl& target, int status) {
    if (redirects_ == ServiceRequest::kMaxRedirects)
        return fail("redirect refused", "Too many redirects (more than " +
                                            std::to_string(ServiceRequest::kMaxRedirects) +
                                            ") after HTTP status " + std::to_string(status));
    if (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https"))
        return fail("redirect refused", "Redirect to " + textOf(target.scheme()) + " refused");
    ++redirects_;
    get(target);
}

// The stack knows which address answered only on a direct connection.
std::string QtServiceCheck::peer() const {
    if (socket_ == nullptr || !route_.direct || step_ != Step::Answering)
        return {};
    return textOf(socket_->peerAddress().toString());
}

void QtServiceCheck::timedOut() {
    if (step_ == Step::LookingUp)
        return fail("name look-up timed out", "Name look-up timed out after " +
                                                  std::to_string(request_.timeOutMs) +
                                                  " milliseconds");
    fail("time-out",
         request_.kind == ServiceRequest::Kind::Tcp
             ? "Connection timed out"
             : "Operation timed out after " + std::to_string(request_.timeOutMs) + " milliseconds");
}

// Past the deadline, whenever the event loop got to it: as if the timer had
// fired first.
bool QtServiceCheck::late() const {
    return clock_.elapsed() >= static_cast<qint64>(request_.timeOutMs);
}

void QtServiceCheck::fail(std::string reason, std::string detail) {
    ProbeOutcome outcome;
    outcome.detail = detail.empty() ? reason : std::move(detail);
    outcome.reason = std::move(reason);
    outcome.peer = peer();
    finish(std::move(outcome));
}

// Hands the outcome over once, stops whatever is still under way and tells
// the owner the check is over.
void QtServiceCheck::finish(ProbeOutcome outcome) {
    if (!done_)
        return;
    timer_.stop();
    if (ticket_ != 0) {
        lookups_->cancel(ticket_);
        ticket_ = 0;
    }
    dropSocket();
    // An address that failed may be a name's old one: the next check asks.
    if (!outcome.up && outcome.shortage.empty())
        for (const std::string& name : namesLookedUp_)
            lookups_->forget(name);
    ServicePoller::Done done = std::move(done_);
    done_ = nullptr;
    done(std::move(outcome));
    if (ended_)
        ended_(this);
}

void QtServiceCheck::dropSocket() {
    if (socket_ == nullptr)
        return;
    socket_->disconnect(this);
    socket_->abort();
    socket_->deleteLater();
    socket_ = nullptr;
}

std::uint32_t QtServiceCheck::elapsedMicroseconds() const {
    return static_cast<std::uint32_t>(clock_.nsecsElapsed() / 1000);
}

} // namespace tally
