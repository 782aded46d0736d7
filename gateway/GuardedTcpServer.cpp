/*
 * Guards the connections the HTTP server accepts. incomingConnection wraps the descriptor, drops
 * peers outside the allow list, and attaches a guard before queuing the socket. The guard restarts
 * a five-minute idle timer on each read or write and counts bytes received since the last write. A
 * peer that exceeds the byte budget is logged and aborted.
 */
#include "gateway/GuardedTcpServer.h"

#include <limits>
#include <memory>

#include <QTcpSocket>
#include <QTimer>

namespace tally::gateway {
namespace {

constexpr int kIdleMs = 300'000; // longer than any delivery's time-outs together

std::string peerOf(const QTcpSocket* socket) {
    return socket->peerAddress().toString().toStdString();
}

} // namespace

GuardedTcpServer::GuardedTcpServer(AllowList allow, qint64 byteBudget,
                                   std::function<void(const std::string&)> log, QObject* parent)
    : QTcpServer(parent), allow_(std::move(allow)), byteBudget_(byteBudget), log_(std::move(log)) {}

void GuardedTcpServer::incomingConnection(qintptr handle) {
    auto* socket = new QTcpSocket(this);
    // A descriptor that cannot be adopted is simply discarded.
    if (!socket->setSocketDescriptor(handle)) {
        socket->deleteLater();
        return;
    }
    if (!allow_.allows(socket->peerAddress())) {
        log_("refused connection from " + peerOf(socket) + ": not in the allow list");
        socket->abort();
        socket->deleteLater();
        return;
    }
    guard(socket);
    // Only allowed and guarded sockets reach the pending queue.
    addPendingConnection(socket);
}

void GuardedTcpServer::guard(QTcpSocket* socket) {
    socket->setReadBufferSize(64 * 1024);
    // The counter is shared by the read and write handlers and lives as long as either of them.
    auto received = std::make_shared<qint64>(0);
    // Parented to the socket, so the timer goes away with it.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->start(kIdleMs);
    connect(idle, &QTimer::timeout, socket, &QAbstractSocket::abort);
    // Connected before the HTTP server's own handler, so this sees each
    // chunk before the server reads it.
    connect(socket, &QIODevice::readyRead, socket, [this, socket, received, idle] {
        idle->start(kIdleMs);
        *received += socket->bytesAvailable();
        if (*received <= byteBudget_)
            return;
        log_("cut connection from " + peerOf(socket) + ": request larger than " +
             std::to_string(byteBudget_) + " bytes");
        *received = std::numeric_limits<qint64>::min();
        // Queued, so the abort runs after this readyRead handler returns.
        QMetaObject::invokeMethod(socket, &QAbstractSocket::abort, Qt::QueuedConnection);
    });
    connect(socket, &QIODevice::bytesWritten, socket, [received, idle] {
        idle->start(kIdleMs);
        // Each answer written restarts the count, so the budget applies per request on a
        // kept-alive connection.
        if (*received > 0)
            *received = 0;
    });
}

} // namespace tally::gateway
