/*
 * Parses the gateway's INI-style configuration text into a GatewayConfig, line by line. parse
 * tracks the current section, joins it with each key into "section.key" and looks that up in a
 * static table of setters, which check and store the value. A setter reports bad input by throwing
 * ParseError, which parse prefixes with "line N: ". After each successful setting, the key's line
 * is recorded in lineOf, which later setters and checkWhole read. checkWhole then enforces the
 * rules that involve several keys, and splitCommandLine is the word splitter the command setting
 * uses, with no shell involved.
 */
#include "gateway/GatewayConfig.h"

#include <charconv>
#include <functional>
#include <sstream>

namespace tally::gateway {
namespace {

// Strips spaces, tabs and carriage returns, so files with CRLF line endings parse; all-blank text
// gives an empty string.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Blank items are dropped: "a, ,b," gives {"a", "b"}.
std::vector<std::string> commaList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ','))
        if (!trimmed(item).empty())
            items.push_back(trimmed(item));
    return items;
}

struct ParseError {
    std::string message;
};

// The whole value must be an integer within [low, high]: "80x" fails because parsing stops at "x",
// and "-1" parses but fails the range for a port. Every caller's bounds fit in an int, so the cast
// cannot overflow.
int number(const std::string& value, long long low, long long high) {
    long long result = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), result);
    if (error != std::errc() || end != value.data() + value.size() || result < low || result > high)
        throw ParseError{"expected a number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", got \"" + value + "\""};
    return static_cast<int>(result);
}

// The match is exact and case-sensitive, so "get" is rejected with "expected one of GET, POST".
std::string oneOf(const std::string& value, std::initializer_list<const char*> choices) {
    std::string names;
    for (const char* choice : choices) {
        if (value == choice)
            return value;
        names += std::string(names.empty() ? "" : ", ") + choice;
    }
    throw ParseError{"expected one of " + names + ", got \"" + value + "\""};
}

// rfind(prefix, 0) only matches at position 0, so this is a prefix test.
void requirePrefix(const std::string& value, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes)
        if (value.rfind(prefix, 0) == 0)
            return;
    std::string names;
    for (const char* prefix : prefixes)
        names += std::string(names.empty() ? "" : " or ") + prefix;
    throw ParseError{"the address must start with " + names};
}

using Setter = std::function<void(GatewayConfig&, const std::string&)>;

// Built once on the first call and shared by later parses. A repeated single-valued key keeps the
// last value, while account and webhook url lines append.
const std::map<std::string, Setter>& setters() {
    static const std::map<std::string, Setter> table{
        {"server.listen", [](auto& c, auto& v) { c.server.listen = v; }},
        {"server.port", [](auto& c, auto& v) { c.server.port = number(v, 0, 65535); }},
        {"server.allow", [](auto& c, auto& v) { c.server.allow = commaList(v); }},
        {"server.max_request_bytes",
         [](auto& c, auto& v) {
             c.server.maxRequestBytes = static_cast<std::size_t>(number(v, 256, 1048576));
         }},
        // The older single key sets each budget not set on its own line.
        {"server.messages_per_minute",
         [](auto& c, auto& v) {
             // Reads lineOf, which is filled only after each setter succeeds. So a dedicated
             // budget seen earlier survives, and one seen later overwrites anyway: "sms_per_minute
             // = 3" then "messages_per_minute = 5" gives email 5, sms 3.
             const int perMinute = number(v, 1, 100000);
             if (!c.lineOf.contains("server.email_per_minute"))
                 c.server.emailPerMinute = perMinute;
             if (!c.lineOf.contains("server.sms_per_minute"))
                 c.server.smsPerMinute = perMinute;
         }},
        {"server.email_per_minute",
         [](auto& c, auto& v) { c.server.emailPerMinute = number(v, 1, 100000); }},
        {"server.sms_per_minute",
         [](auto& c, auto& v) { c.server.smsPerMinute = number(v, 1, 100000); }},
        {"smtp.url",
         [](auto& c, auto& v) {
             requirePrefix(v, {"smtp://", "smtps://"});
             c.smtp.url = v;
         }},
        {"smtp.user", [](auto& c, auto& v) { c.smtp.user = v; }},
        {"smtp.password", [](auto& c, auto& v) { c.smtp.password = v; }},
        {"smtp.from", [](auto& c, auto& v) { c.smtp.from = v; }},
        {"smtp.ca_file", [](auto& c, auto& v) { c.smtp.caFile = v; }},
        {"smtp.starttls",
         [](auto& c, auto& v) {
             const std::string mode = oneOf(v, {"required", "optional", "off"});
             c.smtp.startTls = mode == "required"   ? StartTls::Required
                               : mode == "optional" ? StartTls::Optional
                                                    : StartTls::Off;
         }},
        {"smtp.timeout", [](auto& c, auto& v) { c.smtp.timeoutSeconds = number(v, 1, 120); }},
        {"sms.account",
         [](auto& c, auto& v) {
             // Splits at the first colon, so "u:p:q" gives user "u" and password "p:q". An empty
             // user is rejected, but "u:" is accepted with an empty password.
             const auto colon = v.find(':');
             if (colon == std::string::npos || colon == 0)
                 throw ParseError{"expected user:password"};
             c.sms.accounts.push_back({v.substr(0, colon), v.substr(colon + 1)});
         }},
        {"sms.provider_url",
         [](auto& c, auto& v) {
             requirePrefix(v, {"http://", "https://"});
             c.sms.providerUrl = v;
         }},
        {"sms.method",
         [](auto& c, auto& v) {
             c.sms.method = oneOf(v, {"GET", "POST"});
         }},
        {"sms.body",
         [](auto& c, auto& v) {
             c.sms.bodyKind = oneOf(v, {"form", "json"});
         }},
        {"sms.body_template", [](auto& c, auto& v) { c.sms.bodyTemplate = v; }},
        {"sms.auth_user", [](auto& c, auto& v) { c.sms.authUser = v; }},
        {"sms.auth_password", [](auto& c, auto& v) { c.sms.authPassword = v; }},
        {"sms.header",
         [](auto& c, auto& v) {
             // Only the presence of a colon is checked; the name and value are not.
             if (v.find(':') == std::string::npos)
                 throw ParseError{"expected Name: value"};
             c.sms.header = v;
         }},
        {"sms.command",
         [](auto& c, auto& v) {
             // An unclosed quote gives null and a blank value gives no words; both are rejected.
             auto words = splitCommandLine(v);
             if (!words || words->empty())
                 throw ParseError{"expected a program and its arguments"};
             c.sms.command = *words;
         }},
        {"sms.timeout", [](auto& c, auto& v) { c.sms.timeoutSeconds = number(v, 1, 120); }},
        {"webhook.url",
         [](auto& c, auto& v) {
             requirePrefix(v, {"http://", "https://"});
             c.webhook.urls.push_back(v);
         }},
        {"webhook.template", [](auto& c, auto& v) { c.webhook.bodyTemplate = v; }},
        {"webhook.timeout", [](auto& c, auto& v) { c.webhook.timeoutSeconds = number(v, 1, 120); }},
        {"release.text", [](auto& c, auto& v) { c.releaseText = v; }},
    };
    return table;
}

// at() names the line of the key behind the problem, or nothing when that key never appeared in
// the file.
void checkWhole(const GatewayConfig& config) {
    const auto at = [&config](const std::string& key) {
        const auto found = config.lineOf.find(key);
        return found == config.lineOf.end() ? std::string()
                                            : "line " + std::to_string(found->second) + ": ";
    };
    if (!config.smtp.url.empty() && config.smtp.from.empty())
        throw ParseError{at("smtp.url") + "[smtp] needs a sender address (from = ...)"};
    if (!config.sms.providerUrl.empty() && !config.sms.command.empty())
        throw ParseError{at("sms.command") +
                         "[sms] takes either provider_url or command, not both"};
    if (config.server.allow.empty())
        throw ParseError{at("server.allow") + "allow names no address"};
}

} // namespace

// Stops at the first bad line and then returns no config at all.
GatewayConfig::Result GatewayConfig::parse(const std::string& text) {
    GatewayConfig config;
    std::stringstream stream(text);
    std::string raw;
    std::string section;
    int lineNumber = 0;
    try {
        while (std::getline(stream, raw)) {
            ++lineNumber;
            const std::string line = trimmed(raw);
            // Only whole lines are comments; a "#" after a value stays part of that value.
            if (line.empty() || line[0] == '#' || line[0] == ';')
                continue;
            const auto where = "line " + std::to_string(lineNumber) + ": ";
            if (line.front() == '[') {
                if (line.back() != ']')
                    return {std::nullopt, where + "a section name ends with \"]\""};
                // Blanks inside the brackets are trimmed, so "[ sms ]" opens the sms section.
                section = trimmed(line.substr(1, line.size() - 2));
                if (section != "server" && section != "smtp" && section != "sms" &&
                    section != "webhook" && section != "release")
                    return {std::nullopt, where + "unknown section [" + section + "]"};
                continue;
            }
            // Splits at the first "=", so values such as URLs with query strings may contain "=".
            const auto equals = line.find('=');
            if (equals == std::string::npos)
                return {std::nullopt, where + "expected key = value"};
            if (section.empty())
                return {std::nullopt, where + "a setting before the first [section]"};
            const std::string key = section + "." + trimmed(line.substr(0, equals));
            const auto setter = setters().find(key);
            if (setter == setters().end())
                return {std::nullopt, where + "unknown setting \"" +
                                          trimmed(line.substr(0, equals)) + "\" in [" + section +
                                          "]"};
            try {
                setter->second(config, trimmed(line.substr(equals + 1)));
            } catch (const ParseError& error) {
                return {std::nullopt, where + error.message};
            }
            // Recorded only after the setter succeeds, which is what the messages_per_minute
            // setter relies on.
            config.lineOf[key] = lineNumber;
        }
        checkWhole(config);
    } catch (const ParseError& error) {
        // checkWhole's errors already carry their own line prefix, so the message is returned
        // unchanged.
        return {std::nullopt, error.message};
    }
    return {std::move(config), {}};
}

bool GatewayConfig::holdsSecrets() const {
    // Webhook URLs count as secrets because their path is an access token.
    return !smtp.password.empty() || !sms.accounts.empty() || !sms.authPassword.empty() ||
           !sms.header.empty() || !webhook.urls.empty();
}

// Example: send "hello world" x gives {"send", "hello world", "x"}, and a"b c"d gives "ab cd". A
// bare "" yields one empty word, because a quote also starts a word. There are no escapes.
std::optional<std::vector<std::string>> splitCommandLine(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // An unclosed quote makes the whole line invalid.
    if (quoted)
        return std::nullopt;
    if (inWord)
        words.push_back(word);
    return words;
}

} // namespace tally::gateway
