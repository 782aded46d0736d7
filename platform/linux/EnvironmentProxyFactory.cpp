#include "platform/linux/EnvironmentProxyFactory.h"

#include "platform/linux/ProxyChoice.h"

#include <string>
#include <utility>

#include <QUrl>

namespace tally {

namespace {

constexpr int kDefaultProxyPort = 1080;

// "http://user:secret@proxy:3128", "proxy:3128" or "socks5://proxy"; no
// proxy for an empty or unusable address.
QNetworkProxy proxyFrom(const std::string& address) {
    if (address.empty())
        return QNetworkProxy::NoProxy;
    QString text = QString::fromStdString(address);
    if (!text.contains(QStringLiteral("://")))
        text.prepend(QStringLiteral("http://"));
    const QUrl url(text);
    if (!url.isValid() || url.host().isEmpty())
        return QNetworkProxy::NoProxy;
    const bool socks = url.scheme().startsWith(QStringLiteral("socks"));
    return QNetworkProxy(socks ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy, url.host(),
                         static_cast<quint16>(url.port(kDefaultProxyPort)), url.userName(),
                         url.password());
}

} // namespace

EnvironmentProxyFactory::EnvironmentProxyFactory(std::shared_ptr<const Environment> environment)
    : environment_(std::move(environment)) {}

QList<QNetworkProxy> EnvironmentProxyFactory::queryProxy(const QNetworkProxyQuery& query) {
    const std::string address =
        ProxyChoice(*environment_)
            .proxyFor(query.url().scheme().toStdString(), query.url().host().toStdString());
    return {proxyFrom(address)};
}

} // namespace tally
