#include "alerts/GatewayAddress.h"

#include "platform/Environment.h"

namespace tally {

GatewayAddress::GatewayAddress(std::string address)
    : address_(withoutTrailingSlashes(std::move(address))) {}

GatewayAddress GatewayAddress::fromEnvironment(const Environment& environment) {
    const std::optional<std::string> chosen = environment.variable(kOverrideVariable);
    if (chosen && !chosen->empty())
        return GatewayAddress(*chosen);
    return GatewayAddress();
}

std::string GatewayAddress::withoutTrailingSlashes(std::string address) {
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    return address;
}

} // namespace tally
