/*
 * Runs GatewayService over fake mail, HTTP and command transports, and checks the answer, what
 * each transport was handed and the lines logged for e-mail, SMS and release queries. ServiceBench
 * builds the service on the first ask, so a test can change config until then. The last test
 * resets the optional so that the next ask builds a fresh service from a changed command. ask
 * follows the server's order: decide either answers at once or hands back a delivery, deliver runs
 * it and yields the answer, and only then are webhooks posted.
 */
#include "gateway/GatewayService.h"

#include <gtest/gtest.h>

namespace tally::gateway {
namespace {

// Keeps a message only when its result says delivered, so sent.size() counts accepted e-mails.
// result starts as success, and a case can set a failure with an error text.
struct FakeMail : MailTransport {
    std::vector<MailMessage> sent;
    DeliveryResult result{true, {}};
    DeliveryResult send(const MailMessage& message) override {
        if (result.delivered)
            sent.push_back(message);
        return result;
    }
};

// Records every request before returning the set outcome, so requests.size() counts attempts,
// failed ones included. The default outcome is a 200 answer.
struct FakeHttp : HttpTransport {
    std::vector<OutgoingHttpRequest> requests;
    HttpOutcome outcome{true, 200, {}};
    HttpOutcome perform(const OutgoingHttpRequest& request) override {
        requests.push_back(request);
        return outcome;
    }
};

// Records each argument list and ignores the second parameter. Going by the answers tested below,
// the outcome fields read as: started, ran past its time, exit code and error text.
struct FakeCommand : CommandTransport {
    std::vector<std::vector<std::string>> runs;
    CommandOutcome outcome{true, false, 0, {}};
    CommandOutcome run(const std::vector<std::string>& arguments, int) override {
        runs.push_back(arguments);
        return outcome;
    }
};

// The service over fakes, with budgets of three e-mails and three text
// messages a minute.
struct ServiceBench {
    ServiceBench() {
        config.smtp.url = "smtp://127.0.0.1:2525";
        config.smtp.from = "gateway@x.example";
        // The one account. An SMS query naming another user or another password is answered 403.
        config.sms.accounts = {{"user", "secret"}};
        config.sms.providerUrl = "http://127.0.0.1:1/send?to={number}&text={text}";
        // Three each, so the budget tests can send a fourth message within the minute and see it
        // refused.
        config.server.emailPerMinute = 3;
        config.server.smsPerMinute = 3;
    }

    // Builds the service from config as it stands, with a logger that appends to log and fixed
    // date and message-ID sources.
    GatewayService& theService() {
        if (!service)
            service.emplace(config,
                            GatewayPorts{mail, http, command,
                                         [this](const std::string& line) { log.push_back(line); },
                                         [] { return std::string("DATE"); },
                                         [] { return std::string("ID@gw"); }});
        return *service;
    }

    // As the server does it: decides, delivers where that says so, and posts
    // to the webhooks once the answer is out. The answer the monitor gets.
    Answer ask(const std::string& query, std::int64_t nowMs = 0) {
        // The client address is fixed. nowMs is in milliseconds; asks that omit it all share the
        // minute starting at 0, so a bench takes at most three messages of each kind unless a test
        // raises the budget.
        auto decision = theService().decide(query, "127.0.0.1", nowMs);
        // Refusals, bad requests and release queries are answered here with no delivery.
        // postsBefore is not advanced on this path.
        if (decision.answer)
            return *decision.answer;
        const auto delivered = service->deliver(*decision.delivery);
        // Counts only the requests made during deliver, because postsBefore holds the count left
        // by the previous ask.
        postsBeforeAnswer = http.requests.size() - postsBefore;
        // forWebhooks is empty for test e-mails, so they post nothing.
        if (delivered.forWebhooks)
            service->postWebhooks(*delivered.forWebhooks);
        postsBefore = http.requests.size();
        return delivered.answer;
    }

    GatewayConfig config;
    FakeMail mail;
    FakeHttp http;
    FakeCommand command;
    std::vector<std::string> log;
    std::optional<GatewayService> service;
    std::size_t postsBefore = 0;
    std::size_t postsBeforeAnswer = 0; // HTTP requests made before the last answer
};

TEST(GatewayServiceTest, StatusEMailIsSentAndAnsweredSuccessThenPostedToWebhooks) {
    ServiceBench b;
    b.config.webhook.urls = {"http://127.0.0.1:1/hook/T0KEN"};
    // Code 10 puts the recipients after the comma, then a row of device, address, disk and ping
    // fields split by '|'. A Failed ping puts the device in the subject.
    EXPECT_EQ(b.ask("10,a@x.example|Router|1.1.1.1|Unknown|Failed|"), (Answer{200, "Success\n"}));
    ASSERT_EQ(b.mail.sent.size(), 1u);
    EXPECT_EQ(b.mail.sent[0].from, "gateway@x.example");
    // Index 2 because composeMail writes From, To, then Subject.
    EXPECT_EQ(b.mail.sent[0].headers.at(2), "Subject: Tally Lamp: Router failed");
    EXPECT_EQ(b.postsBeforeAnswer, 0u); // the webhook waits for the answer
    ASSERT_EQ(b.http.requests.size(), 1u);
    EXPECT_EQ(b.http.requests[0].url, "http://127.0.0.1:1/hook/T0KEN");
    // Its path is its access token: the log names the host only.
    EXPECT_EQ(b.log.back(), "webhook 1 (http://127.0.0.1:1) delivered");
    // A webhook that fails is logged; the e-mail was delivered all the same.
    b.http.outcome = {true, 500, {}};
    // The e-mail still counts as sent even though the only webhook answered 500.
    EXPECT_EQ(b.ask("10,a@x.example|Router|1.1.1.1|Unknown|Failed|").text, "Success\n");
    EXPECT_EQ(b.log.back(), "webhook 1 (http://127.0.0.1:1) failed: answered 500");
    // Test e-mails are not posted.
    EXPECT_EQ(b.ask("10,a@x.example|Tally Lamp Test Message").text, "Success\n");
    EXPECT_EQ(b.http.requests.size(), 2u);
}

// Each case runs on a fresh bench, so budgets and logs do not carry over. posts counts HTTP
// attempts, to the SMS provider or to webhooks alike.
TEST(GatewayServiceTest, AnswersForEachOutcome) {
    struct Case {
        std::string query;
        std::function<void(ServiceBench&)> setUp;
        Answer answer;
        std::size_t mails;
        std::size_t posts;
    };
    const auto none = [](ServiceBench&) {};
    // A release query answers 200 with the configured release text, or "failed" with no newline
    // when none is set. An unknown code gets 400, and a 9000-byte query gets 414.
    const Case cases[] = {
        {"10,a@x.example|Tally Lamp Test Message", none, {200, "Success\n"}, 1, 0},
        {"10,a@x.example|Tally Lamp Test Message",
         [](auto& t) {
             // The SMTP error text is passed through into the 502 answer.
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
        // Webhooks without SMTP: they are the delivery, test included.
        {"10,a@x.example|Router|1.1.1.1|Unknown|Failed|",
         [](auto& t) {
             // No SMTP, but two webhooks that both answer 500: both are tried, giving two posts
             // and two log lines, and the answer is 502.
             t.config.smtp.url.clear();
             t.config.webhook.urls = {"http://127.0.0.1:1/a", "http://127.0.0.1:1/b"};
             t.http.outcome = {true, 500, {}};
         },
         {502, "Failed: no webhook took the message\n"},
         0,
         2},
        {"10,a@x.example|Tally Lamp Test Message",
         [](auto& t) {
             t.config.smtp.url.clear();
             // With only a webhook, even a test message is posted, unlike the first test, where a
             // test e-mail sent over SMTP is not.
             t.config.webhook.urls = {"http://127.0.0.1:1/a"};
         },
         {200, "Success\n"},
         0,
         1},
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
             // No answer from the provider at all, so the transport's error text takes the place
             // of a status.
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
        // One line per delivery or failure, or per webhook where they deliver.
        EXPECT_EQ(fresh.log.size(), std::max<std::size_t>(1, c.posts));
    }
}

TEST(GatewayServiceTest, SmsThroughACommandDependsOnItsExitCode) {
    ServiceBench b;
    // Six SMS go out at time 0 here, more than the default three.
    b.config.server.smsPerMinute = 100;
    b.config.sms.providerUrl.clear();
    b.config.sms.command = {"/usr/local/bin/send-text", "{number}", "{text}"};
    // %0A decodes to a newline. The trailing one is dropped, so the text argument ends with the
    // second line.
    EXPECT_EQ(b.ask("11,user,secret,555,A (Failed)%0AB (Failed)%0A"), (Answer{200, "Success\n"}));
    ASSERT_EQ(b.command.runs.size(), 1u);
    EXPECT_EQ(b.command.runs[0], (std::vector<std::string>{"/usr/local/bin/send-text", "555",
                                                           "A (Failed)\nB (Failed)"}));
    EXPECT_EQ(b.log.back(), "SMS to 555 handed to /usr/local/bin/send-text");
    EXPECT_EQ(b.ask("11,user,secret,555,Tally Lamp Test Message").text, "Success\n");
    EXPECT_EQ(b.log.back(), "test SMS to 555 handed to /usr/local/bin/send-text");
    // The command started and exited with 3; a non-zero exit fails, with the code in the answer.
    b.command.outcome = {true, false, 3, {}};
    EXPECT_EQ(b.ask("11,user,secret,555,x").text,
              "Failed: SMS command: /usr/local/bin/send-text exited with 3\n");
    b.command.outcome = {true, true, -1, {}};
    EXPECT_EQ(b.ask("11,user,secret,555,x").text,
              "Failed: SMS command: /usr/local/bin/send-text took longer than 30 s\n");
    // Ended without an exit code, so the error text is passed through.
    b.command.outcome = {true, false, -1, "ended on a signal"};
    EXPECT_EQ(b.ask("11,user,secret,555,x").text,
              "Failed: SMS command: /usr/local/bin/send-text ended on a signal\n");
    b.command.outcome = {false, false, -1, "No such file or directory"};
    EXPECT_EQ(b.ask("11,user,secret,555,x").text,
              "Failed: SMS command: could not start /usr/local/bin/send-text: No such file or "
              "directory\n");
}

TEST(GatewayServiceTest, MessagesBeyondTheirBudgetInAMinuteAreRefusedUntilItPasses) {
    ServiceBench b;
    // Three SMS a second apart fill the budget of three.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(b.ask("11,user,secret,555,Hello", i * 1000).text, "Success\n");
    EXPECT_EQ(b.ask("11,user,secret,555,Hello", 59'999),
              (Answer{429, "Failed: too many messages, try later\n"}));
    // Refused and bad requests do not count against the budget.
    EXPECT_EQ(b.ask("11,user,wrong,555,Hello", 59'999).httpStatus, 403);
    // At 60,000 the message sent at 0 has left the window, leaving those from 1000 and 2000, so
    // this third one fits.
    EXPECT_EQ(b.ask("11,user,secret,555,Hello", 60'000).text, "Success\n");
    // Three from the loop plus the one at 60,000. The refused asks made no request.
    EXPECT_EQ(b.http.requests.size(), 4u);
    EXPECT_TRUE(b.mail.sent.empty());
}

TEST(GatewayServiceTest, EMailSpendsItsOwnBudgetOneMessagePerRecipient) {
    ServiceBench b;
    const std::string test = "|Tally Lamp Test Message";
    // One e-mail to two recipients spends two of the three.
    EXPECT_EQ(b.ask("10,a@x.example;b@x.example" + test, 0).text, "Success\n");
    // Two more recipients do not fit in the one left; nothing of them counts.
    EXPECT_EQ(b.ask("10,a@x.example;b@x.example" + test, 1000).httpStatus, 429);
    // One left and one recipient: it fits, and d@ after it is refused.
    EXPECT_EQ(b.ask("10,c@x.example" + test, 2000).text, "Success\n");
    EXPECT_EQ(b.ask("10,d@x.example" + test, 3000).httpStatus, 429);
    // The text messages of the accounts are untouched.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(b.ask("11,user,secret,555,Hello", 4000).text, "Success\n");
    EXPECT_EQ(b.ask("11,user,secret,555,Hello", 4000).httpStatus, 429);
    // The two recipients sent at 0 have aged out, leaving only c@ from 2000, so two fit again.
    EXPECT_EQ(b.ask("10,a@x.example;b@x.example" + test, 60'000).text, "Success\n");
    // One message per accepted ask, whatever its number of recipients.
    EXPECT_EQ(b.mail.sent.size(), 3u);
}

TEST(GatewayServiceTest, ReleaseQueryLogsTheProductCodeCutToSixtyFourBytes) {
    ServiceBench b;
    // 63 bytes, then a two-byte letter that would end past the 64th byte.
    const std::string code = std::string(63, '7') + "%C3%A9" + std::string(100, '7');
    // Decoded, the code is 63 + 2 + 100 = 165 bytes. Cutting at 64 would split the two-byte
    // letter, so the log keeps 63 bytes and gives the full length.
    EXPECT_EQ(b.ask("42," + code), (Answer{200, "failed"}));
    EXPECT_EQ(b.log.back(), "release query from 127.0.0.1 for \"" + std::string(63, '7') +
                                "\" (cut from 165 bytes)");
    EXPECT_EQ(b.ask("42,330"), (Answer{200, "failed"}));
    EXPECT_EQ(b.log.back(), "release query from 127.0.0.1 for \"330\"");
}

TEST(GatewayServiceTest, ACommandWithoutDoubleDashGetsNoTextThatLooksLikeAnOption) {
    ServiceBench b;
    b.config.sms.providerUrl.clear();
    b.config.sms.command = {"/usr/local/bin/send-text", "{number}", "{text}"};
    // A {text} word that would start with '-' refuses the SMS before any command runs.
    EXPECT_EQ(b.ask("11,user,secret,555,-rf (Failed)%0A").text,
              "Failed: SMS command: the text would be read as an option (put \"--\" before "
              "{text} in command)\n");
    EXPECT_TRUE(b.command.runs.empty());
    b.config.sms.command = {"/usr/local/bin/send-text", "--", "{number}", "{text}"};
    // Drops the service so the next ask builds one with the new command.
    b.service.reset();
    EXPECT_EQ(b.ask("11,user,secret,555,-rf (Failed)%0A").text, "Success\n");
    ASSERT_EQ(b.command.runs.size(), 1u);
    EXPECT_EQ(b.command.runs[0].back(), "-rf (Failed)");
}

} // namespace
} // namespace tally::gateway
