// A query as it reaches the gateway: any bytes give a request or a bad
// request, and every text that comes out to be sent or logged is valid UTF-8.
#include "gateway/GatewayRequest.h"
#include "gateway/Utf8Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void requireUtf8(const std::string& text) {
    if (tally::gateway::toUtf8(text) != text)
        std::abort();
}

struct FieldCheck {
    void operator()(const tally::gateway::EmailRequest& email) const {
        for (const auto& address : email.recipients)
            requireUtf8(address);
        for (const auto& row : email.rows)
            for (const auto* field : {&row.name, &row.host, &row.disk, &row.ping})
                requireUtf8(*field);
    }
    void operator()(const tally::gateway::SmsRequest& sms) const {
        requireUtf8(sms.text);
        requireUtf8(sms.number);
    }
    void operator()(const tally::gateway::ReleaseQuery&) const {}
    void operator()(const tally::gateway::BadRequest& bad) const { requireUtf8(bad.detail); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto request =
        tally::gateway::parseGatewayQuery(std::string(reinterpret_cast<const char*>(data), size));
    std::visit(FieldCheck{}, request);
    return 0;
}
