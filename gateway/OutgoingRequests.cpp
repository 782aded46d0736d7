/*
 * Builds the outgoing work for a delivery: the HTTP request to the SMS provider, the argument list
 * for an SMS command, and the JSON POST to a webhook. Each fills configured templates with the
 * number and text, or the subject and body, escaped for where the value lands.
 */
#include "gateway/OutgoingRequests.h"

#include "gateway/PercentCoding.h"

namespace tally::gateway {

OutgoingHttpRequest smsProviderRequest(const SmsSettings& sms, const std::string& number,
                                       const std::string& text) {
    OutgoingHttpRequest request;
    request.method = sms.method;
    // The URL always gets percent-encoded values, even when the method is POST.
    request.url = fillTemplate(sms.providerUrl,
                               {{"number", percentEncode(number)}, {"text", percentEncode(text)}});
    if (sms.method == "POST") {
        // Only bodyKind "json" selects JSON escaping and that content type; any other value gets
        // form encoding.
        const bool json = sms.bodyKind == "json";
        const auto escape = [json](const std::string& value) {
            return json ? jsonEscape(value) : percentEncode(value);
        };
        request.body =
            fillTemplate(sms.bodyTemplate, {{"number", escape(number)}, {"text", escape(text)}});
        request.headers.push_back(json ? "Content-Type: application/json"
                                       : "Content-Type: application/x-www-form-urlencoded");
    }
    if (!sms.header.empty())
        request.headers.push_back(sms.header);
    request.user = sms.authUser;
    request.password = sms.authPassword;
    request.timeoutSeconds = sms.timeoutSeconds;
    return request;
}

std::optional<std::vector<std::string>>
smsCommand(const SmsSettings& sms, const std::string& number, const std::string& text) {
    std::vector<std::string> arguments;
    bool optionsEnded = false;
    for (const std::string& word : sms.command) {
        // Values go in unescaped, because each filled word becomes one argument.
        std::string filled = fillTemplate(word, {{"number", number}, {"text", text}});
        // The word "{text}" filled to "-x hi" would start an option; a word that itself begins
        // with "-" is exempt. The program word is exempt because arguments is still empty.
        const bool fieldStartsOption = !word.starts_with('-') && filled.starts_with('-');
        if (fieldStartsOption && !optionsEnded && !arguments.empty())
            return std::nullopt;
        // A "--" counts only after the program word.
        optionsEnded = optionsEnded || (word == "--" && !arguments.empty());
        arguments.push_back(std::move(filled));
    }
    return arguments;
}

bool commandGuardsFields(const std::vector<std::string>& command) {
    bool optionsEnded = false;
    for (std::size_t i = 1; i < command.size(); ++i) {
        const std::string& word = command[i];
        // Checks words after the program; a word starting with "{text}" before any "--" fails,
        // while "{number}" is not checked.
        if (!optionsEnded && word.starts_with("{text}"))
            return false;
        optionsEnded = optionsEnded || word == "--";
    }
    return true;
}

OutgoingHttpRequest webhookRequest(const WebhookSettings& webhook, const std::string& url,
                                   const StatusMessage& message) {
    OutgoingHttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers.push_back("Content-Type: application/json");
    // The subject fills "{subject}" and the body fills "{table}", both JSON-escaped.
    request.body = fillTemplate(webhook.bodyTemplate, {{"subject", jsonEscape(message.subject)},
                                                       {"table", jsonEscape(message.body)}});
    request.timeoutSeconds = webhook.timeoutSeconds;
    return request;
}

} // namespace tally::gateway
