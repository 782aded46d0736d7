#pragma once

#include "gateway/GatewayConfig.h"
#include "gateway/HttpTransport.h"
#include "gateway/StatusMessage.h"

#include <string>
#include <vector>

namespace tally::gateway {

// The SMS provider's request for one text: the URL template with the number
// and text percent-encoded; for POST a form or JSON body from its template.
OutgoingHttpRequest smsProviderRequest(const SmsSettings& sms, const std::string& number,
                                       const std::string& text);

// The program and arguments for one text, placeholders filled in each word.
std::vector<std::string> smsCommand(const SmsSettings& sms, const std::string& number,
                                    const std::string& text);

// One webhook post: the JSON template with {subject} and {table} filled.
OutgoingHttpRequest webhookRequest(const WebhookSettings& webhook, const std::string& url,
                                   const StatusMessage& message);

} // namespace tally::gateway
