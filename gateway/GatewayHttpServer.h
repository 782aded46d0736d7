#pragma once

#include "gateway/AllowList.h"
#include "gateway/GatewayService.h"

#include <functional>
#include <string>

#include <QElapsedTimer>
#include <QHttpServer>
#include <QObject>
#include <QThreadPool>

namespace tally {
class GuardedTcpServer;
} // namespace tally

namespace tally::gateway {

// The HTTP face of the gateway: GET /cgi-bin/userc.pl?<query>. Quick answers
// are given at once; deliveries run on a thread pool and are answered when
// done, so a slow SMTP server or provider never holds up other requests.
class GatewayHttpServer : public QObject {
public:
    static constexpr const char* kPath = "/cgi-bin/userc.pl";
    // Clients served at once; each may hold a request of the largest size.
    static constexpr int kMaxConnections = 64;
    // From one client address; its quietest connection makes room for a
    // new one.
    static constexpr int kMaxPerAddress = 16;
    // Descriptors kept for deliveries: their connections, name look-ups,
    // certificate files, commands' pipes and the pool's threads.
    static constexpr int kDescriptorReserve = 32;

    GatewayHttpServer(const GatewayConfig& config, GatewayService& service, AllowList allow,
                      std::function<void(const std::string&)> log, QObject* parent = nullptr);
    ~GatewayHttpServer() override;

    // Listens on the configured address and port; false with a reason.
    bool listen(std::string& error);
    quint16 port() const;

    // Takes no new connections, answers new requests on open ones 503, lets
    // the deliveries and webhook posts under way finish, then calls stopped.
    void stop(std::function<void()> stopped);

private:
    void answer(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    void postAfterAnswer(const StatusMessage& message);
    void finishOne();

    const GatewayConfig& config_;
    GatewayService& service_;
    std::function<void(const std::string&)> log_;
    QHttpServer http_;
    GuardedTcpServer* tcp_;
    QThreadPool deliveries_;
    int underWay_ = 0; // deliveries and webhook posts not finished yet
    bool stopping_ = false;
    std::function<void()> stopped_;
    QElapsedTimer uptime_; // monotonic: the message cap ignores clock changes
};

} // namespace tally::gateway
