#include "gateway/GatewayService.h"

#include "gateway/OutgoingRequests.h"
#include "gateway/StatusMessage.h"
#include "gateway/Utf8Text.h"

namespace tally::gateway {
namespace {

Answer success() {
    return {200, "Success\n"};
}
Answer failed(int status, const std::string& reason) {
    return {status, "Failed: " + singleLine(reason) + "\n"};
}

std::string joined(const std::vector<std::string>& items, const std::string& separator) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : separator) + item;
    return text;
}

// Compares without stopping at the first difference.
bool sameText(const std::string& a, const std::string& b) {
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
    return difference == 0;
}

} // namespace

GatewayService::GatewayService(const GatewayConfig& config, GatewayPorts ports)
    : config_(config), ports_(std::move(ports)), limiter_(config.server.messagesPerMinute) {}

Answer GatewayService::refuse(int status, const std::string& reason, const std::string& logLine) {
    ports_.log(logLine);
    return failed(status, reason);
}

GatewayService::Decision GatewayService::decide(const std::string& rawQuery,
                                                const std::string& peer, std::int64_t nowMs) {
    if (rawQuery.size() > config_.server.maxRequestBytes)
        return {refuse(414, "request too large",
                       "refused " + peer + ": request of " + std::to_string(rawQuery.size()) +
                           " bytes, more than " + std::to_string(config_.server.maxRequestBytes)),
                {}};
    const GatewayRequest request = parseGatewayQuery(rawQuery);
    if (const auto* bad = std::get_if<BadRequest>(&request))
        return {refuse(400, "bad request", "refused " + peer + ": bad request: " + bad->detail),
                {}};
    if (const auto* release = std::get_if<ReleaseQuery>(&request)) {
        ports_.log("release query from " + peer + " for \"" + release->productCode + "\"");
        // The monitor compares the whole body with the release it knows: no
        // line end after the text.
        return {Answer{200, config_.releaseText.empty() ? "failed" : config_.releaseText}, {}};
    }
    if (const auto* email = std::get_if<EmailRequest>(&request))
        return decideEmail(*email, peer, nowMs);
    return decideSms(std::get<SmsRequest>(request), peer, nowMs);
}

GatewayService::Decision GatewayService::decideEmail(const EmailRequest& request,
                                                     const std::string& peer, std::int64_t nowMs) {
    const std::string to = joined(request.recipients, ", ");
    if (config_.smtp.url.empty())
        return {refuse(503, "e-mail is not configured",
                       "e-mail to " + to + " from " + peer + " failed: no [smtp] url"),
                {}};
    if (!limiter_.admit(nowMs))
        return {refuse(429, "too many messages, try later",
                       "e-mail to " + to + " from " + peer + " failed: over the cap of " +
                           std::to_string(config_.server.messagesPerMinute) + " a minute"),
                {}};
    return {{}, Delivery{request}};
}

GatewayService::Decision GatewayService::decideSms(const SmsRequest& request,
                                                   const std::string& peer, std::int64_t nowMs) {
    const std::string who = "SMS to " + request.number + " from " + peer;
    if (!accountMatches(request.user, request.password))
        return {refuse(403, "access denied",
                       who + " failed: wrong user name or password for \"" +
                           singleLine(toUtf8(request.user)) + "\""),
                {}};
    if (!config_.smsDeliveryConfigured())
        return {refuse(503, "SMS is not configured",
                       who + " failed: no provider_url or command in [sms]"),
                {}};
    if (!limiter_.admit(nowMs))
        return {refuse(429, "too many messages, try later",
                       who + " failed: over the cap of " +
                           std::to_string(config_.server.messagesPerMinute) + " a minute"),
                {}};
    return {{}, Delivery{request}};
}

bool GatewayService::accountMatches(const std::string& user, const std::string& password) const {
    bool match = false;
    for (const SmsAccount& account : config_.sms.accounts)
        match |= sameText(account.user, user) && sameText(account.password, password);
    return match;
}

Answer GatewayService::deliver(const Delivery& delivery) {
    if (const auto* email = std::get_if<EmailRequest>(&delivery))
        return deliverEmail(*email);
    return deliverSms(std::get<SmsRequest>(delivery));
}

Answer GatewayService::deliverEmail(const EmailRequest& request) {
    const StatusMessage message = StatusMessage::fromEmail(request);
    const MailMessage mail = composeMail(config_.smtp.from, request.recipients, message,
                                         ports_.date(), ports_.messageId());
    const std::string what =
        "e-mail \"" + message.subject + "\" to " + joined(request.recipients, ", ");
    const DeliveryResult result = ports_.mail.send(mail);
    if (!result.delivered)
        return refuse(502, "SMTP server: " + result.error, what + " failed: " + result.error);
    ports_.log(what + " delivered");
    if (!request.isTest)
        postWebhooks(message);
    return success();
}

Answer GatewayService::deliverSms(const SmsRequest& request) {
    const std::string what =
        std::string(request.isTest ? "test SMS" : "SMS") + " to " + request.number;
    if (!config_.sms.command.empty()) {
        const auto arguments = smsCommand(config_.sms, request.number, request.text);
        const CommandOutcome outcome = ports_.command.run(arguments, config_.sms.timeoutSeconds);
        std::string problem;
        if (!outcome.started)
            problem = "could not start " + arguments.front() + ": " + outcome.error;
        else if (outcome.timedOut)
            problem = arguments.front() + " took longer than " +
                      std::to_string(config_.sms.timeoutSeconds) + " s";
        else if (!outcome.error.empty())
            problem = arguments.front() + " " + outcome.error;
        else if (outcome.exitCode != 0)
            problem = arguments.front() + " exited with " + std::to_string(outcome.exitCode);
        if (!problem.empty())
            return refuse(502, "SMS command: " + problem, what + " failed: " + problem);
        ports_.log(what + " handed to " + arguments.front());
        return success();
    }
    const HttpOutcome outcome =
        ports_.http.perform(smsProviderRequest(config_.sms, request.number, request.text));
    if (!outcome.answered)
        return refuse(502, "SMS provider: " + outcome.error, what + " failed: " + outcome.error);
    if (outcome.status < 200 || outcome.status > 299)
        return refuse(502, "SMS provider answered " + std::to_string(outcome.status),
                      what + " failed: the provider answered " + std::to_string(outcome.status));
    ports_.log(what + " accepted by the provider (" + std::to_string(outcome.status) + ")");
    return success();
}

void GatewayService::postWebhooks(const StatusMessage& message) {
    for (const std::string& url : config_.webhook.urls) {
        const HttpOutcome outcome =
            ports_.http.perform(webhookRequest(config_.webhook, url, message));
        if (!outcome.answered)
            ports_.log("webhook " + url + " failed: " + outcome.error);
        else if (outcome.status < 200 || outcome.status > 299)
            ports_.log("webhook " + url + " failed: answered " + std::to_string(outcome.status));
        else
            ports_.log("webhook " + url + " delivered");
    }
}

} // namespace tally::gateway
