#pragma once

#include "gateway/GatewayConfig.h"
#include "gateway/MailTransport.h"

namespace tally::gateway {

// Sends through the configured SMTP server with libcurl: smtp:// with
// STARTTLS (as configured) or smtps://, optional login, time-outs.
class CurlMailTransport : public MailTransport {
public:
    explicit CurlMailTransport(const SmtpSettings& smtp) : smtp_(smtp) {}
    DeliveryResult send(const MailMessage& message) override;

    // The bare address of "Name <address>" or "address".
    static std::string envelopeAddress(const std::string& from);

private:
    const SmtpSettings& smtp_;
};

} // namespace tally::gateway
