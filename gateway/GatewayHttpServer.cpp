#include "gateway/GatewayHttpServer.h"

#include "net/GuardedTcpServer.h"

#include <memory>

#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QtConcurrent/QtConcurrentRun>

namespace tally::gateway {
namespace {

constexpr int kDeliveryThreads = 8;
constexpr qint64 kHeaderAllowance = 16 * 1024;
constexpr int kRequestMs = 10'000; // for a whole request, however its bytes trickle in
constexpr int kAnswerMs = 300'000; // longer than any delivery's time-outs together

void write(QHttpServerResponder& responder, const Answer& answer) {
    responder.write(QByteArray::fromStdString(answer.text), "text/plain; charset=utf-8",
                    static_cast<QHttpServerResponder::StatusCode>(answer.httpStatus));
}

// An IPv4 client of a dual-stack listener shows as its IPv4 address.
std::string peerText(const QHostAddress& address) {
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return (mapped ? QHostAddress(v4) : address).toString().toStdString();
}

// A request longer than the query limit and its headers is answered as the
// service answers a long query, before it is read whole.
ConnectionLimits limitsFor(const GatewayConfig& config) {
    return {.byteBudget = static_cast<qint64>(config.server.maxRequestBytes) + kHeaderAllowance,
            .requestMs = kRequestMs,
            .answerMs = kAnswerMs,
            .maxConnections = GatewayHttpServer::kMaxConnections,
            .maxPerAddress = GatewayHttpServer::kMaxPerAddress,
            .descriptorReserve = GatewayHttpServer::kDescriptorReserve,
            .tooLargeStatus = "414 URI Too Long",
            .tooLargeBody = "Failed: request too large\n"};
}

} // namespace

GatewayHttpServer::GatewayHttpServer(const GatewayConfig& config, GatewayService& service,
                                     AllowList allow, std::function<void(const std::string&)> log,
                                     QObject* parent)
    : QObject(parent), config_(config), service_(service), log_(std::move(log)),
      tcp_(new GuardedTcpServer(
          limitsFor(config), log_, this,
          [allow = std::move(allow)](const QHostAddress& peer) { return allow.allows(peer); })) {
    uptime_.start();
    deliveries_.setMaxThreadCount(kDeliveryThreads);
    http_.route(QString::fromLatin1(kPath), QHttpServerRequest::Method::Get,
                [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                    answer(request, std::move(responder));
                });
    http_.setMissingHandler([](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        write(responder, {404, "Failed: not found\n"});
    });
}

GatewayHttpServer::~GatewayHttpServer() {
    deliveries_.waitForDone();
}

bool GatewayHttpServer::listen(std::string& error) {
    QHostAddress address(QString::fromStdString(config_.server.listen));
    // "::" means every address, IPv4 included (Qt's Any is the dual-stack one).
    if (address == QHostAddress(QHostAddress::AnyIPv6))
        address = QHostAddress(QHostAddress::Any);
    if (address.isNull()) {
        error = "listen: not an address: \"" + config_.server.listen + "\"";
        return false;
    }
    if (!tcp_->listen(address, static_cast<quint16>(config_.server.port))) {
        error = "cannot listen on " + config_.server.listen + ":" +
                std::to_string(config_.server.port) + ": " + tcp_->errorString().toStdString();
        return false;
    }
    http_.bind(tcp_);
    return true;
}

quint16 GatewayHttpServer::port() const {
    return tcp_->serverPort();
}

void GatewayHttpServer::answer(const QHttpServerRequest& request,
                               QHttpServerResponder&& responder) {
    // The router's pattern is a regular expression: "." there matches any character.
    if (request.url().path() != QLatin1String(kPath)) {
        write(responder, {404, "Failed: not found\n"});
        return;
    }
    // A connection kept open past a stop gets no new work.
    if (stopping_) {
        write(responder, {503, "Failed: the gateway is stopping\n"});
        return;
    }
    const std::string query = request.url().query(QUrl::FullyEncoded).toStdString();
    const std::string peer = peerText(request.remoteAddress());
    auto decision = service_.decide(query, peer, uptime_.elapsed());
    if (decision.answer) {
        write(responder, *decision.answer);
        return;
    }
    // The socket may be gone by the time the delivery ends (the client gave
    // up); the answer is then only logged.
    QPointer<QTcpSocket> socket(responder.socket());
    auto pending = std::make_shared<QHttpServerResponder>(std::move(responder));
    ++underWay_;
    QtConcurrent::run(&deliveries_, [this, delivery = std::move(*decision.delivery)] {
        return service_.deliver(delivery);
    }).then(this, [this, socket, pending](const GatewayService::Delivered& delivered) {
        if (socket && socket->isOpen()) {
            write(*pending, delivered.answer);
            socket->flush(); // before a stop ends the event loop
        }
        if (delivered.forWebhooks)
            postAfterAnswer(*delivered.forWebhooks);
        finishOne();
    });
}

void GatewayHttpServer::postAfterAnswer(const StatusMessage& message) {
    ++underWay_;
    QtConcurrent::run(&deliveries_, [this, message] {
        service_.postWebhooks(message);
    }).then(this, [this] { finishOne(); });
}

void GatewayHttpServer::finishOne() {
    if (--underWay_ == 0 && stopped_)
        stopped_();
}

void GatewayHttpServer::stop(std::function<void()> stopped) {
    stopping_ = true;
    tcp_->close();
    log_("stopping" + (underWay_ > 0
                           ? " after " + std::to_string(underWay_) + " delivery(ies) under way"
                           : std::string()));
    stopped_ = std::move(stopped);
    if (underWay_ == 0)
        stopped_();
}

} // namespace tally::gateway
