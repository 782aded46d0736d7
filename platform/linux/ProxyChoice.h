#pragma once

#include "platform/Environment.h"

#include <string>

namespace tally {

// The proxy a request goes through, by the usual environment variables:
// http_proxy for http, https_proxy (or HTTPS_PROXY) for https, and
// no_proxy (or NO_PROXY) naming the hosts reached directly. Loopback hosts
// are always reached directly: a proxy's own loopback is not ours.
class ProxyChoice {
public:
    explicit ProxyChoice(const Environment& environment) : environment_(environment) {}

    // The proxy's address as the variable gives it ("http://proxy:3128",
    // "proxy:3128", "socks5://..."), or empty for a direct connection.
    std::string proxyFor(const std::string& scheme, const std::string& host) const;

    // True when the host is to be reached directly by the no_proxy list:
    // "*" for every host; otherwise entries separated by commas or spaces,
    // each a host name that also covers its subdomains (with or without a
    // leading "." or "*."), an IP address, or an IPv4 network
    // ("10.0.0.0/8"). A port after an entry is ignored; case does not
    // matter.
    static bool bypasses(const std::string& host, const std::string& noProxy);
    static bool isLoopback(const std::string& host);

private:
    std::string firstSet(const char* name, const char* otherName) const;

    const Environment& environment_;
};

} // namespace tally
