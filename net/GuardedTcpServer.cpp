#include "net/GuardedTcpServer.h"

#include "net/DescriptorBudget.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <unistd.h>

#include <QTcpSocket>

namespace tally {
namespace {

// An IPv4 client of a dual-stack listener shows as its IPv4 address.
std::string peerOf(const QTcpSocket* socket) {
    bool mapped = false;
    const quint32 v4 = socket->peerAddress().toIPv4Address(&mapped);
    return (mapped ? QHostAddress(v4) : socket->peerAddress()).toString().toStdString();
}

QByteArray tooLargeAnswer(const ConnectionLimits& limits) {
    return "HTTP/1.1 " + limits.tooLargeStatus +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(limits.tooLargeBody.size()) + "\r\nConnection: close\r\n\r\n" +
           limits.tooLargeBody;
}

} // namespace

GuardedTcpServer::GuardedTcpServer(ConnectionLimits limits, Log log, QObject* parent, Admits admits)
    : QTcpServer(parent), limits_(std::move(limits)), log_(std::move(log)),
      admits_(std::move(admits)) {
    burst_.setSingleShot(true);
    dropBurst_.setSingleShot(true);
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &QTcpServer::resumeAccepting);
    connect(this, &QTcpServer::acceptError, this, &GuardedTcpServer::onAcceptError);
}

void GuardedTcpServer::incomingConnection(qintptr handle) {
    if (std::string why; !roomFor(why)) {
        // Closed before Qt makes anything of it: no notifier, no buffer.
        ::close(static_cast<int>(handle));
        refuse(why);
        return;
    }
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    if (admits_ && !admits_(socket->peerAddress())) {
        log_("refused connection from " + peerOf(socket) + ": not in the allow list");
        socket->abort();
        socket->deleteLater();
        return;
    }
    const std::string peer = peerOf(socket);
    if (std::string why; !makeRoomFor(peer, why)) {
        socket->abort();
        socket->deleteLater();
        refuse(why);
        return;
    }
    ++open_;
    connections_[socket] = {peer, ++heard_, false, {}};
    connect(socket, &QObject::destroyed, this, [this, socket] {
        if (connections_.erase(socket) != 0)
            --open_;
    });
    guard(socket);
    addPendingConnection(socket);
}

bool GuardedTcpServer::roomFor(std::string& why) const {
    // The new connection's descriptor is open already and counted.
    if (const int left = DescriptorBudget::free(); left < limits_.descriptorReserve) {
        why = std::to_string(left) + " file descriptors left, " +
              std::to_string(limits_.descriptorReserve) + " kept for the program's own work";
        return false;
    }
    return true;
}

// At a cap, the connection whose client has been quiet the longest goes:
// a client that holds connections without finishing requests loses them to
// one that asks, instead of locking it out.
bool GuardedTcpServer::makeRoomFor(const std::string& peer, std::string& why) {
    const auto fromPeer = std::count_if(connections_.begin(), connections_.end(),
                                        [&](const auto& open) { return open.second.peer == peer; });
    const bool peerFull = fromPeer >= limits_.maxPerAddress;
    if (!peerFull && open_ < limits_.maxConnections)
        return true;
    const std::string full = peerFull
                                 ? std::to_string(fromPeer) + " connections open from " + peer +
                                       ", the most allowed from one address"
                                 : std::to_string(open_) + " connections open, the most allowed";
    QTcpSocket* quietest = nullptr;
    std::uint64_t quietSince = std::numeric_limits<std::uint64_t>::max();
    for (const auto& [socket, open] : connections_) {
        if (open.awaitingAnswer || (peerFull && open.peer != peer))
            continue;
        if (open.lastHeard < quietSince) {
            quietSince = open.lastHeard;
            quietest = socket;
        }
    }
    if (quietest == nullptr) {
        why = full + ", each waiting for its answer";
        return false;
    }
    ++dropped_;
    if (!dropBurst_.isActive())
        log_("dropping the connections quiet the longest for new ones: " + full);
    dropBurst_.start(kBurstGapMs);
    connections_.erase(quietest);
    --open_;
    quietest->abort();
    return true;
}

void GuardedTcpServer::refuse(const std::string& why) {
    ++refused_;
    if (!burst_.isActive())
        log_("refusing new connections: " + why);
    burst_.start(kBurstGapMs);
}

void GuardedTcpServer::onAcceptError(QAbstractSocket::SocketError) {
    // Qt stops accepting after a failed accept; the connection waits in the
    // backlog and is tried again once descriptors may have come free.
    refuse("cannot accept: " + errorString().toStdString());
    retry_.start(kAcceptRetryMs);
}

void GuardedTcpServer::guard(QTcpSocket* socket) {
    // The HTTP server keeps a request in the socket's buffer until it is
    // whole, so the buffer must hold the largest one allowed.
    socket->setReadBufferSize(limits_.byteBudget + 1);
    auto received = std::make_shared<qint64>(0);
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    deadline->start(limits_.requestMs);
    connect(deadline, &QTimer::timeout, socket, &QAbstractSocket::abort);
    // Connected before the HTTP server's own handler, so this sees each
    // chunk before the server reads it.
    connect(socket, &QIODevice::readyRead, socket, [this, socket, received, deadline] {
        *received += socket->bytesAvailable();
        this->received(socket, deadline);
        if (*received <= limits_.byteBudget)
            return;
        log_("cut connection from " + peerOf(socket) + ": request larger than " +
             std::to_string(limits_.byteBudget) + " bytes");
        *received = std::numeric_limits<qint64>::min();
        // After the HTTP server's handler has seen this chunk.
        QMetaObject::invokeMethod(
            socket, [this, socket] { answerTooLarge(socket); }, Qt::QueuedConnection);
    });
    // An answer ends the wait; the next request on the connection has its
    // own time.
    connect(socket, &QIODevice::bytesWritten, socket, [this, socket, received, deadline] {
        if (*received > 0)
            *received = 0;
        const auto open = connections_.find(socket);
        if (open == connections_.end())
            return;
        open->second.awaitingAnswer = false;
        open->second.tail.clear();
        deadline->start(limits_.requestMs);
    });
}

// A request is whole at the end of its head (the endpoints take no bodies):
// from then on it waits for its answer, on the answer's time.
void GuardedTcpServer::received(QTcpSocket* socket, QTimer* deadline) {
    const auto open = connections_.find(socket);
    if (open == connections_.end())
        return;
    Connection& connection = open->second;
    connection.lastHeard = ++heard_;
    if (connection.awaitingAnswer)
        return;
    const QByteArray seen = connection.tail + socket->peek(socket->bytesAvailable());
    if (seen.contains("\r\n\r\n") || seen.contains("\n\n")) {
        connection.awaitingAnswer = true;
        deadline->start(limits_.answerMs);
    }
    connection.tail = seen.right(3);
}

void GuardedTcpServer::answerTooLarge(QTcpSocket* socket) {
    if (limits_.tooLargeStatus.isEmpty()) {
        socket->abort();
        return;
    }
    // The HTTP server reads this connection no more; what the client still
    // sends is read and dropped, so that closing does not reset the
    // connection before the client has read the answer.
    disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
    if (socket->isTransactionStarted())
        socket->rollbackTransaction();
    socket->readAll();
    connect(socket, &QIODevice::readyRead, socket, [socket] { socket->readAll(); });
    socket->write(tooLargeAnswer(limits_));
    QTimer::singleShot(kLingerMs, socket, &QAbstractSocket::abort);
}

} // namespace tally
