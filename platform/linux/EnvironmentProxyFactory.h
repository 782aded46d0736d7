#pragma once

#include "platform/Environment.h"

#include <memory>

#include <QNetworkProxyFactory>

namespace tally {

// The proxy a network access uses for each request, by the environment's
// http_proxy, https_proxy and no_proxy (ProxyChoice), asked afresh every
// time. Set on a QNetworkAccessManager, which then owns it and asks it on
// its own thread, or asked by the service checks on theirs: the environment
// must be safe to read from there.
class EnvironmentProxyFactory : public QNetworkProxyFactory {
public:
    explicit EnvironmentProxyFactory(std::shared_ptr<const Environment> environment);

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override;

private:
    std::shared_ptr<const Environment> environment_;
};

} // namespace tally
