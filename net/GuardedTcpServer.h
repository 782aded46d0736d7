#pragma once

#include "net/ConnectionLimits.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

namespace tally {

// Accepts connections for a small HTTP endpoint without letting clients
// exhaust the process or lock others out: peers the admission test refuses
// are closed at once; at the connection cap, in all or for one client
// address, the connection quiet the longest makes room for the new one;
// when the descriptors left would fall below the reserve, new connections
// are closed at once; a connection that sends more than its byte budget
// before an answer is answered "too large" and closed; a request not whole
// within its time is closed, however its bytes trickle in. A failed accept
// (no descriptor, say) never stops the listening: it is tried again
// shortly. Refusals and drops are logged one line per burst.
class GuardedTcpServer : public QTcpServer {
public:
    using Log = std::function<void(const std::string&)>;
    using Admits = std::function<bool(const QHostAddress& peer)>;

    // Without admits every peer is taken.
    GuardedTcpServer(ConnectionLimits limits, Log log, QObject* parent, Admits admits = {});

    int openConnections() const { return open_; }
    // Connections closed at once since the start: every one waiting for an
    // answer at the cap, short of descriptors, or a failed accept.
    int refusedConnections() const { return refused_; }
    // Connections closed to make room for a new one.
    int droppedConnections() const { return dropped_; }

    // A burst of refusals ends after this long without one.
    static constexpr int kBurstGapMs = 10'000;
    // A failed accept is tried again after this long.
    static constexpr int kAcceptRetryMs = 100;
    // How long a client answered "too large" may read the answer.
    static constexpr int kLingerMs = 1'000;

protected:
    void incomingConnection(qintptr handle) override;

private:
    struct Connection {
        std::string peer;
        std::uint64_t lastHeard = 0; // the order its client last sent a byte in
        bool awaitingAnswer = false;
        QByteArray tail; // the last bytes seen, for a head's end split across reads
    };

    bool roomFor(std::string& why) const;
    bool makeRoomFor(const std::string& peer, std::string& why);
    void refuse(const std::string& why);
    void onAcceptError(QAbstractSocket::SocketError error);
    void guard(QTcpSocket* socket);
    void received(QTcpSocket* socket, QTimer* deadline);
    void answerTooLarge(QTcpSocket* socket);

    ConnectionLimits limits_;
    Log log_;
    Admits admits_;
    int open_ = 0;
    int refused_ = 0;
    int dropped_ = 0;
    std::map<QTcpSocket*, Connection> connections_;
    std::uint64_t heard_ = 0; // counts connections and reads, to order them
    QTimer dropBurst_;        // running while drops come in a burst
    QTimer burst_;            // running while refusals come in a burst
    QTimer retry_;            // resumes accepting after a failed accept
};

} // namespace tally
