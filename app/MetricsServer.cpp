/*
 * Builds the metrics endpoint from a Qt HTTP server that sits on a guarded TCP server, which
 * enforces the request size, time and connection limits. The constructor sets those limits and the
 * routes. listen turns the host text into an address, starts the TCP server and only then binds
 * the HTTP server to it. A path the router does not know and a path that only matches the route
 * pattern both get the same plain-text 404.
 */
#include "app/MetricsServer.h"

#include "metrics/MetricsAddress.h"
#include "net/GuardedTcpServer.h"

#include <iostream>

#include <QHttpServerResponder>

namespace tally {

namespace {

void notFound(QHttpServerResponder& responder) {
    responder.write(QByteArrayLiteral("not found\n"), "text/plain; charset=utf-8",
                    QHttpServerResponder::StatusCode::NotFound);
}

void toStandardError(const std::string& line) {
    std::cerr << "tallylamp: metrics: " << line << std::endl;
}

} // namespace

// With no log given, refused connections go to standard error with the program's prefix. tcp_ has
// this object as its Qt parent, so it is destroyed with it.
MetricsServer::MetricsServer(std::function<std::string()> text, Log log, QObject* parent)
    : QObject(parent), text_(std::move(text)),
      tcp_(new GuardedTcpServer({.byteBudget = kRequestByteLimit,
                                 .requestMs = kRequestMs,
                                 .answerMs = kRequestMs,
                                 .maxConnections = kMaxConnections,
                                 .maxPerAddress = kMaxPerAddress,
                                 .descriptorReserve = kDescriptorReserve,
                                 .tooLargeStatus = "431 Request Header Fields Too Large",
                                 .tooLargeBody = "request too large\n"},
                                log ? std::move(log) : Log(&toStandardError), this)) {
    http_.route(QString::fromLatin1(kPath), QHttpServerRequest::Method::Get,
                [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                    // The route is a pattern: only the path itself is served.
                    if (request.url().path() != QLatin1String(kPath)) {
                        notFound(responder);
                        return;
                    }
                    // text_ is called for every request, so each scrape gets the figures as they
                    // stand at that moment.
                    responder.write(QByteArray::fromStdString(text_()), kContentType);
                });
    http_.setMissingHandler(
        [](const QHttpServerRequest&, QHttpServerResponder&& responder) { notFound(responder); });
}

bool MetricsServer::listen(const MetricsAddress& address, std::string& error) {
    QHostAddress host(QString::fromStdString(address.host));
    // The text "localhost" is not an IP literal, so it is mapped by hand to the IPv4 loopback
    // address only.
    if (address.host == "localhost")
        host = QHostAddress(QHostAddress::LocalHost);
    // Every address, IPv4 and IPv6 alike; "[::]" alone is IPv6 only.
    if (address.host.empty())
        host = QHostAddress(QHostAddress::Any);
    // The host is null when the text is not an IP literal, for example a host name other than
    // localhost.
    if (host.isNull()) {
        error = "cannot serve metrics on " + address.text() + ": not an IP address";
        return false;
    }
    if (!tcp_->listen(host, static_cast<quint16>(address.port))) {
        error =
            "cannot serve metrics on " + address.text() + ": " + tcp_->errorString().toStdString();
        return false;
    }
    // Binding happens only after listening succeeds, so a failed listen leaves no HTTP handling
    // attached.
    http_.bind(tcp_);
    return true;
}

// This is the port actually bound, which differs from the one asked for when port 0 lets the
// system choose.
quint16 MetricsServer::port() const {
    return tcp_->serverPort();
}

} // namespace tally
