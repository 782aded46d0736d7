/*
 * Turns a raw query into either an immediate Answer or a Delivery, and later performs that
 * delivery. decide checks the size, parses the query, answers bad requests and release queries at
 * once, and for e-mail and SMS checks configuration, accounts and the per-minute budgets before
 * returning a Delivery. deliver sends it through SMTP, the webhooks, the SMS provider or a
 * command. A delivered non-test e-mail on a site with webhooks comes back with its StatusMessage,
 * and the caller calls postWebhooks after answering. Budget is admitted in decide, so a delivery
 * that fails later has still used it.
 */
#include "gateway/GatewayService.h"

#include "gateway/OutgoingRequests.h"
#include "gateway/UrlOrigin.h"
#include "gateway/Utf8Text.h"

namespace tally::gateway {
namespace {

Answer success() {
    return {200, "Success\n"};
}
// The release query's product code is logged, but no more of it than this.
constexpr std::size_t kLoggedProductCodeBytes = 64;

// singleLine keeps the reason on one line, so the body is "Failed: …" plus one line feed and its
// first line is never "Success".
Answer failed(int status, const std::string& reason) {
    return {status, "Failed: " + singleLine(reason) + "\n"};
}

// The separator goes only between items; no items give an empty string.
std::string joined(const std::vector<std::string>& items, const std::string& separator) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : separator) + item;
    return text;
}

// Compares without stopping at the first difference.
bool sameText(const std::string& a, const std::string& b) {
    // A length mismatch sets difference to 1 up front, so "ab" against "abc" never matches. The
    // loop walks all of a, and positions past the end of b compare against 0.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
    return difference == 0;
}

} // namespace

// config is held by reference and must outlive the service; each budget starts from its per-minute
// figure.
GatewayService::GatewayService(const GatewayConfig& config, GatewayPorts ports)
    : config_(config), ports_(std::move(ports)), emailBudget_(config.server.emailPerMinute),
      smsBudget_(config.server.smsPerMinute) {}

// The log gets the full detail; the client gets only the short reason.
Answer GatewayService::refuse(int status, const std::string& reason, const std::string& logLine) {
    ports_.log(logLine);
    return failed(status, reason);
}

GatewayService::Decision GatewayService::decide(const std::string& rawQuery,
                                                const std::string& peer, std::int64_t nowMs) {
    // The size limit applies to the raw, still-encoded query, before any parsing.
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
        // The log gets at most 64 bytes of the code and notes the full size when it was cut.
        const std::string code = cutToBytes(release->productCode, kLoggedProductCodeBytes);
        ports_.log("release query from " + peer + " for \"" + code + "\"" +
                   (code.size() < release->productCode.size()
                        ? " (cut from " + std::to_string(release->productCode.size()) + " bytes)"
                        : std::string()));
        // The monitor compares the whole body with the release it knows: no
        // line end after the text.
        return {Answer{200, config_.releaseText.empty() ? "failed" : config_.releaseText}, {}};
    }
    if (const auto* email = std::get_if<EmailRequest>(&request))
        return decideEmail(*email, peer, nowMs);
    // BadRequest, ReleaseQuery and EmailRequest have returned above, so only SmsRequest is left.
    return decideSms(std::get<SmsRequest>(request), peer, nowMs);
}

GatewayService::Decision GatewayService::decideEmail(const EmailRequest& request,
                                                     const std::string& peer, std::int64_t nowMs) {
    const std::string to = joined(request.recipients, ", ");
    // With an SMTP URL, mail goes by SMTP; without it, configured webhooks alone are enough.
    const bool smtp = !config_.smtp.url.empty();
    if (!smtp && config_.webhook.urls.empty())
        return {refuse(503, "e-mail is not configured",
                       "e-mail to " + to + " from " + peer + " failed: no [smtp] url"),
                {}};
    // Each recipient is one message; a chat-only site posts one.
    const auto messages = smtp ? static_cast<int>(request.recipients.size()) : 1;
    // Three recipients by SMTP ask the budget for 3 messages, while a chat-only site asks for 1.
    if (!emailBudget_.admit(nowMs, messages))
        return {refuse(429, "too many messages, try later",
                       "e-mail to " + to + " from " + peer + " failed: over the budget of " +
                           std::to_string(config_.server.emailPerMinute) + " e-mails a minute"),
                {}};
    return {{}, Delivery{request}};
}

GatewayService::Decision GatewayService::decideSms(const SmsRequest& request,
                                                   const std::string& peer, std::int64_t nowMs) {
    const std::string who = "SMS to " + request.number + " from " + peer;
    // Order matters: a wrong account gets 403 before configuration or budget is looked at. Only
    // requests that pass both earlier checks use up SMS budget.
    if (!accountMatches(request.user, request.password))
        return {refuse(403, "access denied",
                       who + " failed: wrong user name or password for \"" +
                           singleLine(toUtf8(request.user)) + "\""),
                {}};
    if (!config_.smsDeliveryConfigured())
        return {refuse(503, "SMS is not configured",
                       who + " failed: no provider_url or command in [sms]"),
                {}};
    if (!smsBudget_.admit(nowMs))
        return {refuse(429, "too many messages, try later",
                       who + " failed: over the budget of " +
                           std::to_string(config_.server.smsPerMinute) + " text messages a minute"),
                {}};
    return {{}, Delivery{request}};
}

bool GatewayService::accountMatches(const std::string& user, const std::string& password) const {
    // Every account is visited and the results are ORed, with no early return on a match. Any
    // matching pair admits the request, and an empty account list admits none.
    bool match = false;
    for (const SmsAccount& account : config_.sms.accounts)
        match |= sameText(account.user, user) && sameText(account.password, password);
    return match;
}

GatewayService::Delivered GatewayService::deliver(const Delivery& delivery) {
    if (const auto* email = std::get_if<EmailRequest>(&delivery))
        return deliverEmail(*email);
    return {deliverSms(std::get<SmsRequest>(delivery)), {}};
}

GatewayService::Delivered GatewayService::deliverEmail(const EmailRequest& request) {
    // Without an SMTP URL the webhooks are the delivery itself, so nothing is left to post
    // afterwards.
    if (config_.smtp.url.empty())
        return {deliverToWebhooksOnly(request), {}};
    const StatusMessage message = StatusMessage::fromEmail(request);
    // Date and Message-ID values come from the ports on each call.
    const MailMessage mail = composeMail(config_.smtp.from, request.recipients, message,
                                         ports_.date(), ports_.messageId());
    const std::string what =
        "e-mail \"" + message.subject + "\" to " + joined(request.recipients, ", ");
    const DeliveryResult result = ports_.mail.send(mail);
    // The SMTP error goes into both the 502 answer and the log.
    if (!result.delivered)
        return {refuse(502, "SMTP server: " + result.error, what + " failed: " + result.error), {}};
    ports_.log(what + " delivered");
    // Test e-mails and sites without webhooks have nothing to post. Otherwise the message is
    // returned, so a webhook's outcome can never change the "Success" answer.
    if (request.isTest || config_.webhook.urls.empty())
        return {success(), {}};
    return {success(), message};
}

// A chat-only site: the webhooks are the delivery, test messages included.
Answer GatewayService::deliverToWebhooksOnly(const EmailRequest& request) {
    // Succeeds when at least one webhook answered 2xx.
    if (postWebhooks(StatusMessage::fromEmail(request)))
        return success();
    // Uses failed rather than refuse because postWebhooks has already logged each webhook.
    return failed(502, "no webhook took the message");
}

Answer GatewayService::deliverSms(const SmsRequest& request) {
    const std::string what =
        std::string(request.isTest ? "test SMS" : "SMS") + " to " + request.number;
    // A configured command takes precedence over the provider URL.
    if (!config_.sms.command.empty())
        return runSmsCommand(request, what);
    const HttpOutcome outcome =
        ports_.http.perform(smsProviderRequest(config_.sms, request.number, request.text));
    if (!outcome.answered)
        return refuse(502, "SMS provider: " + outcome.error, what + " failed: " + outcome.error);
    // Only a 2xx answer counts as accepted; redirects and errors become 502.
    if (outcome.status < 200 || outcome.status > 299)
        return refuse(502, "SMS provider answered " + std::to_string(outcome.status),
                      what + " failed: the provider answered " + std::to_string(outcome.status));
    ports_.log(what + " accepted by the provider (" + std::to_string(outcome.status) + ")");
    return success();
}

Answer GatewayService::runSmsCommand(const SmsRequest& request, const std::string& what) {
    // No arguments means filling the command would turn a field into an option, so nothing is run.
    const auto arguments = smsCommand(config_.sms, request.number, request.text);
    if (!arguments)
        return refuse(502,
                      "SMS command: the text would be read as an option (put \"--\" before "
                      "{text} in command)",
                      what + " failed: the text starts with \"-\" and no \"--\" comes before it "
                             "in [sms] command");
    // deliverSms calls this only with a non-empty command, so front() is the first command word.
    const std::string& program = arguments->front();
    const CommandOutcome outcome = ports_.command.run(*arguments, config_.sms.timeoutSeconds);
    std::string problem;
    // Only the first problem in this order is reported: not started, timed out, an error text,
    // then a non-zero exit code.
    if (!outcome.started)
        problem = "could not start " + program + ": " + outcome.error;
    else if (outcome.timedOut)
        problem =
            program + " took longer than " + std::to_string(config_.sms.timeoutSeconds) + " s";
    else if (!outcome.error.empty())
        problem = program + " " + outcome.error;
    else if (outcome.exitCode != 0)
        problem = program + " exited with " + std::to_string(outcome.exitCode);
    if (!problem.empty())
        return refuse(502, "SMS command: " + problem, what + " failed: " + problem);
    ports_.log(what + " handed to " + program);
    return success();
}

bool GatewayService::postWebhooks(const StatusMessage& message) {
    bool taken = false;
    // Every URL is posted, even after one has succeeded; each outcome is logged and any 2xx makes
    // the result true.
    for (std::size_t i = 0; i < config_.webhook.urls.size(); ++i) {
        const std::string& url = config_.webhook.urls[i];
        // The URL's path is its access token: the log names the host only.
        const std::string which = "webhook " + std::to_string(i + 1) + " (" + urlOrigin(url) + ")";
        const HttpOutcome outcome =
            ports_.http.perform(webhookRequest(config_.webhook, url, message));
        if (!outcome.answered) {
            ports_.log(which + " failed: " + outcome.error);
        } else if (outcome.status < 200 || outcome.status > 299) {
            ports_.log(which + " failed: answered " + std::to_string(outcome.status));
        } else {
            ports_.log(which + " delivered");
            taken = true;
        }
    }
    return taken;
}

} // namespace tally::gateway
