#pragma once

#include "gateway/MailComposer.h"

#include <string>

namespace tally::gateway {

struct DeliveryResult {
    bool delivered = false;
    std::string error; // why not, when not delivered
};

// Hands a message to the SMTP server; blocking.
class MailTransport {
public:
    virtual ~MailTransport() = default;
    virtual DeliveryResult send(const MailMessage& message) = 0;
};

} // namespace tally::gateway
