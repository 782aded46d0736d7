// The gateway's configuration file: any text gives a configuration or an
// error naming a line, never both and never neither.
#include "gateway/GatewayConfig.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto result = tally::gateway::GatewayConfig::parse(text);
    if (result.config.has_value() == !result.error.empty())
        std::abort();
    if (result.config) {
        (void)result.config->holdsSecrets();
        (void)result.config->smsDeliveryConfigured();
    }
    (void)tally::gateway::splitCommandLine(text);
    return 0;
}
