#pragma once

#include "gateway/GatewayConfig.h"
#include "gateway/MailTransport.h"

namespace tally::gateway {

// Sends through the configured SMTP server with libcurl: smtp:// with
// STARTTLS (as configured) or smtps://, optional login, time-outs. The login
// goes over TLS only, unless starttls is off. libcurl writes the message from
// the given headers and body: one quoted-printable UTF-8 part.
class CurlMailTransport : public MailTransport {
public:
    explicit CurlMailTransport(const SmtpSettings& smtp) : smtp_(smtp) {}
    DeliveryResult send(const MailMessage& message) override;

    // The bare address of "Name <address>" or "address".
    static std::string envelopeAddress(const std::string& from);

private:
    enum class Security {
        AsUrl,            // smtps:// from the first byte, or smtp:// with STARTTLS off
        StartTls,         // smtp:// that must switch to TLS
        ClearWithoutLogin // smtp:// whose server refused STARTTLS
    };
    struct Attempt {
        DeliveryResult result;
        bool startTlsRefused = false;
    };
    Attempt attempt(const MailMessage& message, Security security);

    const SmtpSettings& smtp_;
};

} // namespace tally::gateway
