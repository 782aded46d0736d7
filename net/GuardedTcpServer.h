#pragma once

#include "net/ConnectionLimits.h"

#include <functional>
#include <string>

#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

namespace tally {

// Accepts connections for a small HTTP endpoint without letting clients
// exhaust the process: peers the admission test refuses are closed at once;
// beyond the connection cap, or when the descriptors left would fall below
// the reserve, new connections are closed at once; a connection that sends
// more than its byte budget before an answer is answered "too large" and
// closed; one idle too long is closed. A failed accept (no descriptor, say)
// never stops the listening: it is tried again shortly. Refusals are logged
// one line per burst.
class GuardedTcpServer : public QTcpServer {
public:
    using Log = std::function<void(const std::string&)>;
    using Admits = std::function<bool(const QHostAddress& peer)>;

    // Without admits every peer is taken.
    GuardedTcpServer(ConnectionLimits limits, Log log, QObject* parent, Admits admits = {});

    int openConnections() const { return open_; }
    // Connections closed at once since the start: over the cap, short of
    // descriptors, or a failed accept.
    int refusedConnections() const { return refused_; }

    // A burst of refusals ends after this long without one.
    static constexpr int kBurstGapMs = 10'000;
    // A failed accept is tried again after this long.
    static constexpr int kAcceptRetryMs = 100;
    // How long a client answered "too large" may read the answer.
    static constexpr int kLingerMs = 1'000;

protected:
    void incomingConnection(qintptr handle) override;

private:
    bool roomFor(std::string& why) const;
    void refuse(const std::string& why);
    void onAcceptError(QAbstractSocket::SocketError error);
    void guard(QTcpSocket* socket);
    void answerTooLarge(QTcpSocket* socket);

    ConnectionLimits limits_;
    Log log_;
    Admits admits_;
    int open_ = 0;
    int refused_ = 0;
    QTimer burst_; // running while refusals come in a burst
    QTimer retry_; // resumes accepting after a failed accept
};

} // namespace tally
