#include "gateway/GatewayService.h"

#include <gtest/gtest.h>

namespace tally::gateway {
namespace {

struct FakeMail : MailTransport {
    std::vector<MailMessage> sent;
    DeliveryResult result{true, {}};
    DeliveryResult send(const MailMessage& message) override {
        if (result.delivered)
            sent.push_back(message);
        return result;
    }
};

struct FakeHttp : HttpTransport {
    std::vector<OutgoingHttpRequest> requests;
    HttpOutcome outcome{true, 200, {}};
    HttpOutcome perform(const OutgoingHttpRequest& request) override {
        requests.push_back(request);
        return outcome;
    }
};

struct FakeCommand : CommandTransport {
    std::vector<std::vector<std::string>> runs;
    CommandOutcome outcome{true, false, 0, {}};
    CommandOutcome run(const std::vector<std::string>& arguments, int) override {
        runs.push_back(arguments);
        return outcome;
    }
};

// The service over fakes, with a cap of three messages a minute.
struct ServiceBench {
    ServiceBench() {
        config.smtp.url = "smtp://127.0.0.1:2525";
        config.smtp.from = "gateway@x.example";
        config.sms.accounts = {{"user", "secret"}};
        config.sms.providerUrl = "http://127.0.0.1:1/send?to={number}&text={text}";
        config.server.messagesPerMinute = 3;
    }

    // Decides and, where that says so, delivers: the answer the monitor gets.
    Answer ask(const std::string& query, std::int64_t nowMs = 0) {
        if (!service)
            service.emplace(config,
                            GatewayPorts{mail, http, command,
                                         [this](const std::string& line) { log.push_back(line); },
                                         [] { return std::string("DATE"); },
                                         [] { return std::string("ID@gw"); }});
        auto decision = service->decide(query, "127.0.0.1", nowMs);
        return decision.answer ? *decision.answer : service->deliver(*decision.delivery);
    }

    GatewayConfig config;
    FakeMail mail;
    FakeHttp http;
    FakeCommand command;
    std::vector<std::string> log;
    std::optional<GatewayService> service;
};

TEST(GatewayServiceTest, StatusEMailIsSentAndAnsweredSuccessThenPostedToWebhooks) {
    ServiceBench b;
    b.config.webhook.urls = {"http://127.0.0.1:1/hook"};
    EXPECT_EQ(b.ask("10,a@x.example|Router|1.1.1.1|Unknown|Failed|"), (Answer{200, "Success\n"}));
    ASSERT_EQ(b.mail.sent.size(), 1u);
    EXPECT_EQ(b.mail.sent[0].from, "gateway@x.example");
    EXPECT_NE(b.mail.sent[0].text.find("Subject: Tally Lamp: Router failed\r\n"),
              std::string::npos);
    ASSERT_EQ(b.http.requests.size(), 1u);
    EXPECT_EQ(b.http.requests[0].url, "http://127.0.0.1:1/hook");
    EXPECT_EQ(b.log.back(), "webhook http://127.0.0.1:1/hook delivered");
    // A webhook that fails is logged; the e-mail was delivered all the same.
    b.http.outcome = {true, 500, {}};
    EXPECT_EQ(b.ask("10,a@x.example|Router|1.1.1.1|Unknown|Failed|").text, "Success\n");
    EXPECT_EQ(b.log.back(), "webhook http://127.0.0.1:1/hook failed: answered 500");
    // Test e-mails are not posted.
    EXPECT_EQ(b.ask("10,a@x.example|Tally Lamp Test Message").text, "Success\n");
    EXPECT_EQ(b.http.requests.size(), 2u);
}

TEST(GatewayServiceTest, AnswersForEachOutcome) {
    struct Case {
        std::string query;
        std::function<void(ServiceBench&)> setUp;
        Answer answer;
        std::size_t mails;
        std::size_t posts;
    };
    const auto none = [](ServiceBench&) {};
    const Case cases[] = {
        {"10,a@x.example|Tally Lamp Test Message", none, {200, "Success\n"}, 1, 0},
        {"10,a@x.example|Tally Lamp Test Message",
         [](auto& t) {
             t.mail.result = {false, "Couldn't connect to server"};
         },
         {502, "Failed: SMTP server: Couldn't connect to server\n"},
         0,
         0},
        {"10,a@x.example|Tally Lamp Test Message",
         [](auto& t) { t.config.smtp.url.clear(); },
         {503, "Failed: e-mail is not configured\n"},
         0,
         0},
        {"11,user,secret,555,Hello", none, {200, "Success\n"}, 0, 1},
        {"11,user,wrong,555,Hello", none, {403, "Failed: access denied\n"}, 0, 0},
        {"11,other,secret,555,Hello", none, {403, "Failed: access denied\n"}, 0, 0},
        {"11,user,secret,555,Hello",
         [](auto& t) {
             t.http.outcome = {true, 500, {}};
         },
         {502, "Failed: SMS provider answered 500\n"},
         0,
         1},
        {"11,user,secret,555,Hello",
         [](auto& t) {
             t.http.outcome = {false, 0, "Timeout"};
         },
         {502, "Failed: SMS provider: Timeout\n"},
         0,
         1},
        {"11,user,secret,555,Hello",
         [](auto& t) { t.config.sms.providerUrl.clear(); },
         {503, "Failed: SMS is not configured\n"},
         0,
         0},
        {"42,330", none, {200, "failed"}, 0, 0},
        {"42,330",
         [](auto& t) { t.config.releaseText = "Tally Lamp v2.23"; },
         {200, "Tally Lamp v2.23"},
         0,
         0},
        {"77,x", none, {400, "Failed: bad request\n"}, 0, 0},
        {"10,a@x.example|" + std::string(9000, 'x'),
         none,
         {414, "Failed: request too large\n"},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        ServiceBench fresh;
        c.setUp(fresh);
        EXPECT_EQ(fresh.ask(c.query), c.answer);
        EXPECT_EQ(fresh.mail.sent.size(), c.mails);
        EXPECT_EQ(fresh.http.requests.size(), c.posts);
        EXPECT_EQ(fresh.log.size(), 1u); // one line per delivery or failure
    }
}

TEST(GatewayServiceTest, SmsThroughACommandDependsOnItsExitCode) {
    ServiceBench b;
    b.config.server.messagesPerMinute = 100;
    b.config.sms.providerUrl.clear();
    b.config.sms.command = {"/usr/local/bin/send-text", "{number}", "{text}"};
    EXPECT_EQ(b.ask("11,user,secret,555,A (Failed)%0AB (Failed)%0A"), (Answer{200, "Success\n"}));
    ASSERT_EQ(b.command.runs.size(), 1u);
    EXPECT_EQ(b.command.runs[0], (std::vector<std::string>{"/usr/local/bin/send-text", "555",
                                                           "A (Failed)\nB (Failed)"}));
    EXPECT_EQ(b.log.back(), "SMS to 555 handed to /usr/local/bin/send-text");
    EXPECT_EQ(b.ask("11,user,secret,555,Tally Lamp Test Message").text, "Success\n");
    EXPECT_EQ(b.log.back(), "test SMS to 555 handed to /usr/local/bin/send-text");
    b.command.outcome = {true, false, 3, {}};
    EXPECT_EQ(b.ask("11,user,secret,555,x").text,
              "Failed: SMS command: /usr/local/bin/send-text exited with 3\n");
    b.command.outcome = {true, true, -1, {}};
    EXPECT_EQ(b.ask("11,user,secret,555,x").text,
              "Failed: SMS command: /usr/local/bin/send-text took longer than 30 s\n");
    b.command.outcome = {true, false, -1, "ended on a signal"};
    EXPECT_EQ(b.ask("11,user,secret,555,x").text,
              "Failed: SMS command: /usr/local/bin/send-text ended on a signal\n");
    b.command.outcome = {false, false, -1, "No such file or directory"};
    EXPECT_EQ(b.ask("11,user,secret,555,x").text,
              "Failed: SMS command: could not start /usr/local/bin/send-text: No such file or "
              "directory\n");
}

TEST(GatewayServiceTest, MessagesBeyondTheCapInAMinuteAreRefusedUntilItPasses) {
    ServiceBench b;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(b.ask("11,user,secret,555,Hello", i * 1000).text, "Success\n");
    EXPECT_EQ(b.ask("10,a@x.example|Tally Lamp Test Message", 5000),
              (Answer{429, "Failed: too many messages, try later\n"}));
    EXPECT_EQ(b.ask("11,user,secret,555,Hello", 59'999).httpStatus, 429);
    // Refused and bad requests do not count against the cap.
    EXPECT_EQ(b.ask("11,user,wrong,555,Hello", 59'999).httpStatus, 403);
    EXPECT_EQ(b.ask("11,user,secret,555,Hello", 60'000).text, "Success\n");
    EXPECT_EQ(b.http.requests.size(), 4u);
    EXPECT_TRUE(b.mail.sent.empty());
}

} // namespace
} // namespace tally::gateway
