#pragma once

#include <string>

namespace tally {

// The vendor's web site: the pages opened in the browser (help, sign-up,
// skins, download) and the name printed in the report's footer. It is not
// where requests go: that is the gateway (GatewayAddress).
class VendorWebSite {
public:
    static constexpr const char* kDefaultAddress = "https://www.grey-heron.example";
    static constexpr const char* kPagePath = "/cgi-bin/default.pl";
    static constexpr const char* kDownloadQuery = "?00,infotl,";

    // Scheme and host (and port), without a trailing "/".
    explicit VendorWebSite(std::string address = kDefaultAddress);

    const std::string& address() const { return address_; }
    // The address of a web page: the page script followed by its query.
    std::string pageUrl(const std::string& query) const { return address_ + kPagePath + query; }
    std::string downloadPageUrl() const { return pageUrl(kDownloadQuery); }
    // The site as a user would type it: the address without its scheme.
    std::string siteName() const;

private:
    std::string address_;
};

} // namespace tally
