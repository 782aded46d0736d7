#include "alerts/VendorWebSite.h"

#include "alerts/GatewayAddress.h"

namespace tally {

VendorWebSite::VendorWebSite(std::string address)
    : address_(GatewayAddress::withoutTrailingSlashes(std::move(address))) {}

std::string VendorWebSite::siteName() const {
    const std::size_t schemeEnd = address_.find("://");
    return schemeEnd == std::string::npos ? address_ : address_.substr(schemeEnd + 3);
}

} // namespace tally
