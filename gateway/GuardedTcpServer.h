#pragma once

#include "gateway/AllowList.h"

#include <functional>
#include <string>

#include <QTcpServer>

namespace tally::gateway {

// Accepts connections for the HTTP server: peers outside the allow list are
// closed at once, a connection that sends more than its byte budget before
// an answer is cut, and one idle for too long is closed.
class GuardedTcpServer : public QTcpServer {
public:
    GuardedTcpServer(AllowList allow, qint64 byteBudget,
                     std::function<void(const std::string&)> log, QObject* parent);

protected:
    void incomingConnection(qintptr handle) override;

private:
    void guard(QTcpSocket* socket);

    AllowList allow_;
    qint64 byteBudget_;
    std::function<void(const std::string&)> log_;
};

} // namespace tally::gateway
