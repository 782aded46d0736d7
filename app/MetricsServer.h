#pragma once

#include <functional>
#include <string>

#include <QHttpServer>
#include <QObject>

namespace tally {

class LimitedTcpServer;
struct MetricsAddress;

// Serves "GET /metrics" on the user-interface thread's event loop: the
// figures live there and writing them out is quick. Anything else is
// answered 404; a request larger than kRequestByteLimit is cut off.
class MetricsServer : public QObject {
public:
    static constexpr qint64 kRequestByteLimit = 8 * 1024;
    static constexpr int kIdleMs = 30'000;
    static constexpr const char* kPath = "/metrics";
    static constexpr const char* kContentType = "text/plain; version=0.0.4; charset=utf-8";

    // text writes the current figures.
    MetricsServer(std::function<std::string()> text, QObject* parent = nullptr);

    // False with error set when the address is not an IP address (or
    // "localhost") or cannot be listened on.
    bool listen(const MetricsAddress& address, std::string& error);
    quint16 port() const;

private:
    std::function<std::string()> text_;
    QHttpServer http_;
    LimitedTcpServer* tcp_;
};

} // namespace tally
