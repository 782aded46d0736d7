#pragma once

#include <string>

namespace tally {

class Environment;

// The vendor's web host: the gateway for e-mail and SMS, the release query
// and the web pages. One constant, which the environment variable
// TALLYLAMP_WEB_HOST replaces (a self-hosted gateway, or a test server).
class VendorWebHost {
public:
    static constexpr const char* kDefaultAddress = "https://www.grey-heron.example";
    static constexpr const char* kOverrideVariable = "TALLYLAMP_WEB_HOST";
    static constexpr const char* kGatewayPath = "/cgi-bin/userc.pl";
    static constexpr const char* kDownloadPath = "/cgi-bin/default.pl?00,infotl,";
    static constexpr const char* kProductCode = "330";

    // Scheme and host (and port), without a trailing "/".
    explicit VendorWebHost(std::string address);
    static VendorWebHost fromEnvironment(const Environment& environment);

    const std::string& address() const { return address_; }
    std::string gatewayUrl() const { return address_ + kGatewayPath; }
    std::string downloadPageUrl() const { return address_ + kDownloadPath; }
    // The host as a user would type it: the address without its scheme.
    std::string siteName() const;

private:
    std::string address_;
};

} // namespace tally
