/*
 * Holds the vendor host address, taken from the override variable when it is set and non-empty.
 * The page, gateway and site strings are all derived from that address.
 */
#include "alerts/VendorWebHost.h"

#include "platform/Environment.h"

namespace tally {

VendorWebHost::VendorWebHost(std::string address) : address_(std::move(address)) {
    while (!address_.empty() && address_.back() == '/')
        address_.pop_back();
}

VendorWebHost VendorWebHost::fromEnvironment(const Environment& environment) {
    const std::optional<std::string> chosen = environment.variable(kOverrideVariable);
    if (chosen && !chosen->empty())
        return VendorWebHost(*chosen);
    return VendorWebHost(kDefaultAddress);
}

std::string VendorWebHost::siteName() const {
    const std::size_t schemeEnd = address_.find("://");
    return schemeEnd == std::string::npos ? address_ : address_.substr(schemeEnd + 3);
}

} // namespace tally
