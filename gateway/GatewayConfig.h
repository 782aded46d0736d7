#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tally::gateway {

struct ServerSettings {
    std::string listen = "127.0.0.1";
    int port = 8330;                                    // 0: any free port (the log names it)
    std::vector<std::string> allow{"127.0.0.1", "::1"}; // addresses or CIDR blocks
    std::size_t maxRequestBytes = 8192;
    // Separate budgets: e-mail requests carry no credentials and must not
    // use up the text messages of the accounts. An e-mail counts once per
    // recipient.
    int emailPerMinute = 10;
    int smsPerMinute = 10;
};

enum class StartTls { Required, Optional, Off };

struct SmtpSettings {
    std::string url; // smtp://host:port or smtps://host:port; empty: no e-mail
    std::string user;
    std::string password;
    std::string from;
    std::string caFile;
    StartTls startTls = StartTls::Required;
    int timeoutSeconds = 30;
};

struct SmsAccount {
    std::string user;
    std::string password;
};

struct SmsSettings {
    std::vector<SmsAccount> accounts;
    std::string providerUrl; // with {number} and {text}
    std::string method = "GET";
    std::string bodyKind = "form"; // "form" or "json", for POST
    std::string bodyTemplate;      // with {number} and {text}
    std::string authUser;          // basic authentication
    std::string authPassword;
    std::string header;               // "Name: value", e.g. a token
    std::vector<std::string> command; // program and arguments, {number} and {text} inside
    int timeoutSeconds = 30;
};

struct WebhookSettings {
    std::vector<std::string> urls;
    std::string bodyTemplate = R"({"text": "{subject}\n\n{table}"})";
    int timeoutSeconds = 15;
};

// The gateway's configuration file: INI sections [server], [smtp], [sms],
// [webhook] and [release] with "key = value" lines; "#" or ";" starts a
// comment line. "account" (in [sms]) and "url" (in [webhook]) may repeat.
struct GatewayConfig {
    ServerSettings server;
    SmtpSettings smtp;
    SmsSettings sms;
    WebhookSettings webhook;
    std::string releaseText;
    std::map<std::string, int> lineOf; // "section.key" -> line number

    struct Result;
    static Result parse(const std::string& text);

    // Passwords, tokens or webhook URLs (whose path is an access token).
    bool holdsSecrets() const;
    bool smsDeliveryConfigured() const { return !sms.providerUrl.empty() || !sms.command.empty(); }
};

struct GatewayConfig::Result {
    std::optional<GatewayConfig> config;
    std::string error; // "line N: ..." when config is empty
};

// A command line split at spaces; double quotes group words. No shell.
std::optional<std::vector<std::string>> splitCommandLine(const std::string& line);

} // namespace tally::gateway
