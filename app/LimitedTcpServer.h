#pragma once

#include <QTcpServer>

namespace tally {

// Accepts connections for a small HTTP endpoint: a connection that sends
// more than its byte budget before an answer, or stays idle too long, is
// closed.
class LimitedTcpServer : public QTcpServer {
public:
    LimitedTcpServer(qint64 byteBudget, int idleMs, QObject* parent)
        : QTcpServer(parent), byteBudget_(byteBudget), idleMs_(idleMs) {}

protected:
    void incomingConnection(qintptr handle) override;

private:
    void guard(QTcpSocket* socket);

    qint64 byteBudget_;
    int idleMs_;
};

} // namespace tally
