#pragma once

#include "platform/HttpClient.h"
#include "platform/linux/ProcessEnvironment.h"

#include <memory>

class QNetworkAccessManager;
class QTimer;

namespace tally {

// HTTP GET through Qt Network: redirects followed (never from https to
// http), through the proxy that the environment's http_proxy, https_proxy
// and no_proxy name (ProxyChoice), a time-out over the whole request. Needs a running Qt
// event loop on the calling thread. The network manager is made on first use
// and dropped once no reply is left: it keeps a thread of its own while it
// lives, which an idle program has no use for.
class QtHttpClient : public HttpClient {
public:
    explicit QtHttpClient(
        std::shared_ptr<const Environment> environment = std::make_shared<ProcessEnvironment>());
    ~QtHttpClient() override;
    QtHttpClient(const QtHttpClient&) = delete;
    QtHttpClient& operator=(const QtHttpClient&) = delete;

    std::unique_ptr<HttpRequest> get(const std::string& url, Progress progress,
                                     Finished finished) override;
    void setTimeoutMs(int milliseconds) override;
    int timeoutMs() const override { return timeoutMs_; }

private:
    QNetworkAccessManager& manager();
    void dropManagerIfIdle();

    std::shared_ptr<const Environment> environment_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    std::unique_ptr<QTimer> idleCheck_; // made with the first manager, on its thread
    int timeoutMs_ = kDefaultTimeoutMs;
};

} // namespace tally
