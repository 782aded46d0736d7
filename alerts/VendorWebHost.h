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
    static constexpr const char* kPagePath = "/cgi-bin/default.pl";
    static constexpr const char* kDownloadQuery = "?00,infotl,";
    static constexpr const char* kProductCode = "330";

    // Scheme and host (and port), without a trailing "/".
    explicit VendorWebHost(std::string address);
    static VendorWebHost fromEnvironment(const Environment& environment);

    const std::string& address() const { return address_; }
    std::string gatewayUrl() const { return address_ + kGatewayPath; }
    // The address of a web page: the page script followed by its query.
    std::string pageUrl(const std::string& query) const { return address_ + kPagePath + query; }
    std::string downloadPageUrl() const { return pageUrl(kDownloadQuery); }
    // The host as a user would type it: the address without its scheme.
    std::string siteName() const;

private:
    std::string address_;
};

} // namespace tally
