#pragma once

#include <string>

namespace tally {

class Environment;

// Where e-mail, SMS and release-query requests go: the notification gateway,
// by default the one on this machine. The environment variable
// TALLYLAMP_WEB_HOST points the monitor at another one (a gateway on a
// server, or a test server).
class GatewayAddress {
public:
    static constexpr const char* kDefaultAddress = "http://127.0.0.1:8330";
    static constexpr const char* kOverrideVariable = "TALLYLAMP_WEB_HOST";
    static constexpr const char* kRequestPath = "/cgi-bin/userc.pl";
    static constexpr const char* kProductCode = "330";

    // Scheme and host (and port), without a trailing "/".
    explicit GatewayAddress(std::string address = kDefaultAddress);
    static GatewayAddress fromEnvironment(const Environment& environment);

    const std::string& address() const { return address_; }
    // The address the request forms are appended to ("?" and the query).
    std::string requestUrl() const { return address_ + kRequestPath; }

    static std::string withoutTrailingSlashes(std::string address);

private:
    std::string address_;
};

} // namespace tally
