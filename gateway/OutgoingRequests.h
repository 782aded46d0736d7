#pragma once

#include "gateway/GatewayConfig.h"
#include "gateway/HttpTransport.h"
#include "gateway/StatusMessage.h"

#include <optional>
#include <string>
#include <vector>

namespace tally::gateway {

// The SMS provider's request for one text: the URL template with the number
// and text percent-encoded; for POST a form or JSON body from its template.
OutgoingHttpRequest smsProviderRequest(const SmsSettings& sms, const std::string& number,
                                       const std::string& text);

// The program and arguments for one text, placeholders filled in each word;
// none when a filled-in field would start a word with "-" before any "--"
// word (the program would read it as an option).
std::optional<std::vector<std::string>>
smsCommand(const SmsSettings& sms, const std::string& number, const std::string& text);

// False when a word of the command starts with {text} and no "--" word comes
// before it: a text starting with "-" could not be sent. ({number} is safe:
// a number starts with "+" or a digit.)
bool commandGuardsFields(const std::vector<std::string>& command);

// One webhook post: the JSON template with {subject} and {table} filled.
OutgoingHttpRequest webhookRequest(const WebhookSettings& webhook, const std::string& url,
                                   const StatusMessage& message);

} // namespace tally::gateway
