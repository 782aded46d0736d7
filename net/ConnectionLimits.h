#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tally {

// What one connection of a guarded server may use, and how many may be open.
struct ConnectionLimits {
    // Bytes a client may send before an answer; a request larger than this
    // is answered tooLargeStatus (when set) and closed.
    qint64 byteBudget = 8 * 1024;
    // Quiet time after which a connection is closed.
    int idleMs = 30'000;
    // Connections open at once; further ones are closed at once.
    int maxConnections = 16;
    // Descriptors left to the program's own work (sockets of its checks,
    // files, the event loops of new threads): a connection that would leave
    // fewer free is closed at once.
    int descriptorReserve = 32;
    // The answer to a request over the budget, as its HTTP status line
    // ("414 URI Too Long") and body; without a status it is only closed.
    QByteArray tooLargeStatus;
    QByteArray tooLargeBody;
};

} // namespace tally
