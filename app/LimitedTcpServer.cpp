/*
 * Guards each accepted socket with a byte count and a single-shot idle timer before it joins the
 * server's pending connections. Reads and writes restart the timer; a write also resets the count,
 * so the budget covers what is sent before each answer.
 */
#include "app/LimitedTcpServer.h"

#include <limits>
#include <memory>

#include <QTcpSocket>
#include <QTimer>

namespace tally {

void LimitedTcpServer::incomingConnection(qintptr handle) {
    auto* socket = new QTcpSocket(this);
    // A socket whose descriptor cannot be taken is deleted and never queued.
    if (!socket->setSocketDescriptor(handle)) {
        socket->deleteLater();
        return;
    }
    guard(socket);
    addPendingConnection(socket);
}

void LimitedTcpServer::guard(QTcpSocket* socket) {
    // The read buffer holds one byte more than the budget, so a sender going past it is still seen
    // to exceed it.
    socket->setReadBufferSize(byteBudget_ + 1);
    auto received = std::make_shared<qint64>(0);
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->start(idleMs_);
    connect(idle, &QTimer::timeout, socket, &QAbstractSocket::abort);
    // Connected before the HTTP server's own handler, so this sees each
    // chunk before the server reads it.
    connect(socket, &QIODevice::readyRead, socket, [this, socket, received, idle] {
        idle->start(idleMs_);
        *received += socket->bytesAvailable();
        if (*received <= byteBudget_)
            return;
        *received = std::numeric_limits<qint64>::min();
        // The abort is queued so the server's own readyRead handler runs first on a live socket.
        QMetaObject::invokeMethod(socket, &QAbstractSocket::abort, Qt::QueuedConnection);
    });
    connect(socket, &QIODevice::bytesWritten, socket, [received, idle, this] {
        idle->start(idleMs_);
        if (*received > 0)
            *received = 0;
    });
}

} // namespace tally
