/*
 * Tests GatewayConfig::parse on INI-style text. They cover a full file with every section, an
 * error message naming the line for each kind of fault, an empty file, how the per-minute budget
 * keys interact, and which settings make holdsSecrets() true. parse returns either a config or an
 * error string.
 */
#include "gateway/GatewayConfig.h"

#include <gtest/gtest.h>

namespace tally::gateway {
namespace {

// The input mixes a CRLF line end, '#' and ';' comments, a blank line and repeated keys (account,
// url). Repeated keys collect into lists. The expected values show that a value splits at its
// first '=' ("p=w") and an account at its first ':' ("pa:ss"). A quoted command argument stays
// whole.
TEST(GatewayConfigTest, ReadsEverySectionWithDefaultsForTheRest) {
    const auto result = GatewayConfig::parse("# comment\n"
                                             "[server]\r\n"
                                             "port = 9000\n"
                                             "allow = 127.0.0.1, 10.0.0.0/8\n"
                                             "\n"
                                             "[smtp]\n"
                                             "url = smtps://mail.example:465\n"
                                             "from = gateway@example.com\n"
                                             "password = p=w\n"
                                             "starttls = off\n"
                                             "[sms]\n"
                                             "; accounts\n"
                                             "account = alice:pa:ss\n"
                                             "account = bob:x\n"
                                             "command = /bin/send \"{text} now\" {number}\n"
                                             "[webhook]\n"
                                             "url = http://a.example/1\n"
                                             "url = http://b.example/2\n"
                                             "[release]\n"
                                             "text = Tally Lamp v2.23\n");
    ASSERT_TRUE(result.config) << result.error;
    const GatewayConfig& config = *result.config;
    // listen is not in the text, so this checks its default. The budget checks that follow are
    // defaults too.
    EXPECT_EQ(config.server.listen, "127.0.0.1");
    EXPECT_EQ(config.server.port, 9000);
    EXPECT_EQ(config.server.allow, (std::vector<std::string>{"127.0.0.1", "10.0.0.0/8"}));
    EXPECT_EQ(config.server.emailPerMinute, 10);
    EXPECT_EQ(config.server.smsPerMinute, 10);
    EXPECT_EQ(config.smtp.password, "p=w");
    EXPECT_EQ(config.smtp.startTls, StartTls::Off);
    ASSERT_EQ(config.sms.accounts.size(), 2u);
    EXPECT_EQ(config.sms.accounts[0].user, "alice");
    EXPECT_EQ(config.sms.accounts[0].password, "pa:ss");
    EXPECT_EQ(config.sms.command,
              (std::vector<std::string>{"/bin/send", "{text} now", "{number}"}));
    EXPECT_EQ(config.webhook.urls.size(), 2u);
    EXPECT_EQ(config.releaseText, "Tally Lamp v2.23");
    EXPECT_TRUE(config.holdsSecrets());
    EXPECT_EQ(config.lineOf.at("smtp.url"), 7);
}

TEST(GatewayConfigTest, ErrorsNameTheLine) {
    struct Case {
        std::string text;
        std::string error;
    };
    // 70000 is above 65535, and "12x" is not wholly a number, so both get the same range message
    // quoting the raw value.
    const Case cases[] = {
        {"[server]\nport = 70000\n", "line 2: expected a number from 0 to 65535, got \"70000\""},
        {"[server]\nport = 12x\n", "line 2: expected a number from 0 to 65535, got \"12x\""},
        {"port = 1\n", "line 1: a setting before the first [section]"},
        {"[smtp]\n\ncolour = red\n", "line 3: unknown setting \"colour\" in [smtp]"},
        {"[mail]\n", "line 1: unknown section [mail]"},
        {"[smtp\n", "line 1: a section name ends with \"]\""},
        {"[smtp]\nurl\n", "line 2: expected key = value"},
        {"[smtp]\nurl = http://x\n", "line 2: the address must start with smtp:// or smtps://"},
        {"[smtp]\nurl = smtp://x\n", "line 2: [smtp] needs a sender address (from = ...)"},
        {"[sms]\nmethod = PUT\n", "line 2: expected one of GET, POST, got \"PUT\""},
        {"[sms]\naccount = nopassword\n", "line 2: expected user:password"},
        {"[sms]\ncommand = /bin/x \"open\n", "line 2: expected a program and its arguments"},
        {"[sms]\nprovider_url = http://p\ncommand = /bin/x\n",
         "line 3: [sms] takes either provider_url or command, not both"},
        {"[server]\nallow = ,\n", "line 2: allow names no address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = GatewayConfig::parse(c.text);
        EXPECT_FALSE(result.config);
        EXPECT_EQ(result.error, c.error);
    }
}

// With no text at all, every value is a default: port 8330, loopback in IPv4 and IPv6 as the
// allowed clients, and no secrets.
TEST(GatewayConfigTest, AnEmptyFileGivesTheDefaults) {
    const auto result = GatewayConfig::parse("");
    ASSERT_TRUE(result.config);
    EXPECT_EQ(result.config->server.port, 8330);
    EXPECT_EQ(result.config->server.allow, (std::vector<std::string>{"127.0.0.1", "::1"}));
    EXPECT_FALSE(result.config->holdsSecrets());
}

// messages_per_minute sets both budgets, but a specific key wins whatever its place.
// "sms_per_minute = 2" then "messages_per_minute = 4" still gives 4 and 2, and with all three keys
// present the later messages value changes neither.
TEST(GatewayConfigTest, EachBudgetHasItsKeyAndTheOlderKeySetsTheOthers) {
    struct Case {
        std::string server;
        int email;
        int sms;
    };
    const Case cases[] = {
        {"", 10, 10},
        {"messages_per_minute = 4\n", 4, 4},
        {"email_per_minute = 7\n", 7, 10},
        {"messages_per_minute = 4\nsms_per_minute = 2\n", 4, 2},
        {"sms_per_minute = 2\nmessages_per_minute = 4\n", 4, 2},
        {"email_per_minute = 7\nmessages_per_minute = 4\nsms_per_minute = 2\n", 7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        // Each case's lines are placed under a [server] header.
        const auto result = GatewayConfig::parse("[server]\n" + c.server);
        ASSERT_TRUE(result.config) << result.error;
        EXPECT_EQ(result.config->server.emailPerMinute, c.email);
        EXPECT_EQ(result.config->server.smsPerMinute, c.sms);
    }
}

// A webhook URL alone, with no password or account anywhere, is enough to make holdsSecrets()
// true.
TEST(GatewayConfigTest, WebhookUrlsArePasswordsToo) {
    const auto result = GatewayConfig::parse("[webhook]\nurl = https://chat.example/hooks/t0k\n");
    ASSERT_TRUE(result.config) << result.error;
    EXPECT_TRUE(result.config->holdsSecrets());
}

} // namespace
} // namespace tally::gateway
