#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tally {

// What one connection of a guarded server may use, and how many may be open.
struct ConnectionLimits {
    // Bytes a client may send before an answer; a request larger than this
    // is answered tooLargeStatus (when set) and closed.
    qint64 byteBudget = 8 * 1024;
    // Time for a whole request, from the connection's start or the last
    // answer to the end of the request's head; each byte does not renew it,
    // so a client that trickles cannot keep a connection.
    int requestMs = 10'000;
    // Time a whole request may wait for its answer (a delivery under way).
    int answerMs = 30'000;
    // Connections open at once, in all and from one client address. When
    // either is reached, a new connection takes the place of the one whose
    // client was quiet the longest among those not waiting for an answer;
    // when every one is waiting, the new one is closed at once.
    int maxConnections = 16;
    int maxPerAddress = 16;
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
