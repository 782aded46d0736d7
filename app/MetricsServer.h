#pragma once

#include <functional>
#include <string>

#include <QHttpServer>
#include <QObject>

namespace tally {

class GuardedTcpServer;
struct MetricsAddress;

// Serves "GET /metrics" on the user-interface thread's event loop: the
// figures live there and writing them out is quick. Anything else is
// answered 404; a request larger than kRequestByteLimit is answered 431 and
// closed. Connections are capped at a few (the quietest makes room for a
// new one), long before the monitor runs short of descriptors for its own
// checks, and a request has kRequestMs to arrive whole.
class MetricsServer : public QObject {
public:
    using Log = std::function<void(const std::string&)>;

    static constexpr qint64 kRequestByteLimit = 8 * 1024;
    // For a whole request, however its bytes trickle in.
    static constexpr int kRequestMs = 10'000;
    // A scraper or two need no more; a client holding more loses its
    // quietest connection to the next one it opens.
    static constexpr int kMaxConnections = 8;
    static constexpr int kMaxPerAddress = 4;
    // Descriptors kept for the checks (two ping sockets per device of a
    // batch), name look-ups, disk measurements and the event loops of new
    // threads.
    static constexpr int kDescriptorReserve = 24;
    static constexpr const char* kPath = "/metrics";
    static constexpr const char* kContentType = "text/plain; version=0.0.4; charset=utf-8";

    // text writes the current figures; log takes refused connections (by
    // default to standard error).
    explicit MetricsServer(std::function<std::string()> text, Log log = {},
                           QObject* parent = nullptr);

    // False with error set when the address is not an IP address (or
    // "localhost") or cannot be listened on.
    bool listen(const MetricsAddress& address, std::string& error);
    quint16 port() const;

private:
    std::function<std::string()> text_;
    QHttpServer http_;
    GuardedTcpServer* tcp_;
};

} // namespace tally
