#pragma once

#include "gateway/CommandTransport.h"
#include "gateway/GatewayConfig.h"
#include "gateway/GatewayRequest.h"
#include "gateway/HttpTransport.h"
#include "gateway/MailTransport.h"
#include "gateway/RateLimiter.h"
#include "gateway/StatusMessage.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace tally::gateway {

// What the gateway answers: the body's first line is "Success" only when the
// message was accepted for delivery.
struct Answer {
    int httpStatus = 200;
    std::string text; // ends with "\n", except the release answer (compared whole)
    friend bool operator==(const Answer&, const Answer&) = default;
};

// The parts the service works through; every call may block except log,
// and date and messageId give the e-mail's Date and Message-ID headers.
struct GatewayPorts {
    MailTransport& mail;
    HttpTransport& http;
    CommandTransport& command;
    std::function<void(const std::string&)> log;
    std::function<std::string()> date;
    std::function<std::string()> messageId;
};

// Answers the monitor's requests. decide() is quick (parsing, accounts, the
// budgets) and runs where the request arrives; deliver() blocks on the SMTP
// server, SMS provider, command or (without SMTP) the webhooks and runs on a
// worker thread; postWebhooks() blocks too and runs after the answer is out,
// so a slow webhook never turns a delivered e-mail into a failure.
class GatewayService {
public:
    using Delivery = std::variant<EmailRequest, SmsRequest>;
    struct Decision {
        std::optional<Answer> answer;     // answered at once
        std::optional<Delivery> delivery; // or to be delivered first
    };
    struct Delivered {
        Answer answer;
        std::optional<StatusMessage> forWebhooks; // to post once answered
    };

    GatewayService(const GatewayConfig& config, GatewayPorts ports);

    Decision decide(const std::string& rawQuery, const std::string& peer, std::int64_t nowMs);
    Delivered deliver(const Delivery& delivery);
    // Posts to every webhook; true when one of them took the message.
    bool postWebhooks(const StatusMessage& message);

private:
    Decision decideEmail(const EmailRequest& request, const std::string& peer, std::int64_t nowMs);
    Decision decideSms(const SmsRequest& request, const std::string& peer, std::int64_t nowMs);
    Delivered deliverEmail(const EmailRequest& request);
    Answer deliverToWebhooksOnly(const EmailRequest& request);
    Answer deliverSms(const SmsRequest& request);
    Answer runSmsCommand(const SmsRequest& request, const std::string& what);
    bool accountMatches(const std::string& user, const std::string& password) const;
    Answer refuse(int status, const std::string& reason, const std::string& logLine);

    const GatewayConfig& config_;
    GatewayPorts ports_;
    RateLimiter emailBudget_;
    RateLimiter smsBudget_;
};

} // namespace tally::gateway
