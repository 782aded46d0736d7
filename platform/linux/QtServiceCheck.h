#pragma once

#include "platform/ServicePoller.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTcpSocket;

namespace tally {

// One service check on the Qt network stack, living on the thread whose event
// loop drives it. A tcp check looks the name up (off this thread), then
// tries the addresses in turn until a connection opens; an http check is a
// GET that ends at the final answer's first body byte, or its end when it has
// no body. One timer covers the whole check. ended runs once, after done was
// called, so the owner can delete the check.
class QtServiceCheck : public QObject {
public:
    using Ended = std::function<void(QtServiceCheck*)>;

    QtServiceCheck(ServiceRequest request, ServicePoller::Done done, Ended ended);
    ~QtServiceCheck() override;
    QtServiceCheck(const QtServiceCheck&) = delete;
    QtServiceCheck& operator=(const QtServiceCheck&) = delete;

    // network: for an http check, the access it goes through.
    void start(QNetworkAccessManager* network, const QSslConfiguration& tls);
    // Ends the check as not attempted, saying why; no-op once it ended.
    void stop(const std::string& why);

    // The outcome of a check that was not attempted, saying why.
    static ProbeOutcome notAttempted(std::string why);

private:
    void startTcp();
    void connectTo(QList<QHostAddress> addresses);
    void startHttp(QNetworkAccessManager& network, const QSslConfiguration& tls);
    void get(const QUrl& url);
    int status() const;
    void bodyReached();
    void answered();
    std::string peer() const;
    void httpFinished();
    void timedOut();
    void finish(ProbeOutcome outcome);
    std::uint32_t elapsedMicroseconds() const;

    ServiceRequest request_;
    ServicePoller::Done done_;
    Ended ended_;
    QTimer timer_;
    QElapsedTimer clock_;
    int lookupId_ = -1;
    QTcpSocket* socket_ = nullptr;
    QNetworkReply* reply_ = nullptr;
    QNetworkAccessManager* network_ = nullptr;
    QSslConfiguration tls_;
    int redirects_ = 0;
};

} // namespace tally
