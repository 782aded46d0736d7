#pragma once

#include "platform/ServicePoller.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QSslConfiguration>
#include <QStringList>
#include <QTimer>
#include <QUrl>

class QTcpSocket;

namespace tally {

class NameLookups;

// One service check on the Qt network stack, living on the thread whose
// event loop drives it, with a socket of its own, so that no other check's
// server can slow it down. A name is looked up through the program's name
// look-ups; the addresses are tried in turn until a connection opens. An
// http check is a GET written and read here: only the answer's head is
// read, at most ServiceRequest::kMaxHeadBytes, and its status line and
// Location decide. One timer covers the whole check, and an answer read
// after the deadline counts as late however soon the event loop got to
// it. ended runs once, after done was called, so the owner can delete the
// check.
class QtServiceCheck : public QObject {
public:
    using Ended = std::function<void(QtServiceCheck*)>;

    // How an http check reaches its server: directly (NoProxy), through an
    // http proxy (HttpProxy: a plain request asks the proxy, https asks it
    // for a tunnel) or a SOCKS proxy.
    QtServiceCheck(ServiceRequest request, ServicePoller::Done done, Ended ended,
                   std::shared_ptr<NameLookups> lookups);
    ~QtServiceCheck() override;
    QtServiceCheck(const QtServiceCheck&) = delete;
    QtServiceCheck& operator=(const QtServiceCheck&) = delete;

    // proxyFor: the proxy for a URL (http checks only).
    void start(const QSslConfiguration& tls, std::function<QNetworkProxy(const QUrl&)> proxyFor);
    // Ends the check as not attempted, saying why; no-op once it ended.
    void stop(const std::string& why);

    // The outcome of a check that was not attempted, saying why.
    static ProbeOutcome notAttempted(std::string why);

private:
    struct Mailbox;
    enum class Step { LookingUp, Connecting, Answering };
    // Where a connection goes: addresses tried in turn (or one name a
    // tunnelling proxy looks up), the port, the socket's own proxy, and
    // whether the request names the whole URL (to a plain http proxy).
    struct Route {
        QStringList addresses;
        quint16 port = 0;
        QNetworkProxy socketProxy{QNetworkProxy::NoProxy};
        bool absoluteForm = false;
        bool direct = true;
    };

    void lookUp(const QString& host, std::function<void(QStringList)> found);
    void connectTo(QStringList addresses);
    void tcpConnected();
    void socketFailed(QStringList addresses);
    void get(const QUrl& url);
    void sendRequest();
    std::string peer() const;
    void readAnswer();
    void judgeHead(const QByteArray& head);
    void follow(const QUrl& target, int status);
    void timedOut();
    bool late() const;
    void fail(std::string reason, std::string detail = {});
    void finish(ProbeOutcome outcome);
    void dropSocket();
    std::uint32_t elapsedMicroseconds() const;

    ServiceRequest request_;
    ServicePoller::Done done_;
    Ended ended_;
    std::shared_ptr<NameLookups> lookups_;
    std::shared_ptr<Mailbox> mailbox_;
    std::uint64_t ticket_ = 0;
    QTimer timer_;
    QElapsedTimer clock_;
    Step step_ = Step::LookingUp;
    qint64 connectStartNs_ = 0;
    QTcpSocket* socket_ = nullptr;
    QSslConfiguration tls_;
    std::function<QNetworkProxy(const QUrl&)> proxyFor_;
    QUrl url_;            // http: the URL asked for now
    QNetworkProxy proxy_; // http: the proxy for it
    Route route_;
    QByteArray answer_;    // http: the head read so far
    std::string tlsError_; // the first certificate problem, for the failure
    int redirects_ = 0;
    std::vector<std::string> namesLookedUp_; // forgotten when the check fails
};

} // namespace tally
