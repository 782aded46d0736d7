/*
 * Checks how SMS settings become a GET, form or JSON provider request, how a command line becomes
 * an argument list with the number and text as their own words, which commands stop a text from
 * being read as an option, and the JSON body of a webhook post.
 */
#include "gateway/OutgoingRequests.h"

#include <gtest/gtest.h>

namespace tally::gateway {
namespace {

TEST(OutgoingRequestsTest, SmsProviderRequestsForEachStyle) {
    SmsSettings get;
    get.providerUrl = "https://sms.example/send?to={number}&msg={text}";
    get.header = "X-Key: k1";
    // Each style starts as a copy of the previous one and changes only what differs.
    SmsSettings form = get;
    form.method = "POST";
    form.providerUrl = "https://sms.example/send";
    form.bodyTemplate = "to={number}&msg={text}";
    form.authUser = "acct";
    form.authPassword = "secret";
    // Cleared, so the only header left is the Content-Type the form style adds.
    form.header.clear();
    SmsSettings json = form;
    json.bodyKind = "json";
    json.bodyTemplate = R"({"to":"{number}","text":"{text}"})";

    // A newline, '&' and double quotes exercise both percent-encoding and JSON escaping.
    const std::string text = "A (Failed)\nB & \"C\"";
    const OutgoingHttpRequest viaGet = smsProviderRequest(get, "+44 1", text);
    EXPECT_EQ(viaGet.method, "GET");
    // Filled placeholders are percent-encoded, space as %20 and '+' as %2B.
    EXPECT_EQ(viaGet.url,
              "https://sms.example/send?to=%2B44%201&msg=A%20%28Failed%29%0AB%20%26%20%22C%22");
    EXPECT_EQ(viaGet.headers, std::vector<std::string>{"X-Key: k1"});
    EXPECT_EQ(viaGet.body, "");

    const OutgoingHttpRequest viaForm = smsProviderRequest(form, "+44 1", text);
    EXPECT_EQ(viaForm.body, "to=%2B44%201&msg=A%20%28Failed%29%0AB%20%26%20%22C%22");
    EXPECT_EQ(viaForm.headers,
              std::vector<std::string>{"Content-Type: application/x-www-form-urlencoded"});
    EXPECT_EQ(viaForm.user, "acct");
    EXPECT_EQ(viaForm.password, "secret");

    const OutgoingHttpRequest viaJson = smsProviderRequest(json, "+44 1", text);
    // In JSON style the values are JSON-escaped rather than percent-encoded, so the number keeps
    // its '+' and space.
    EXPECT_EQ(viaJson.body, R"({"to":"+44 1","text":"A (Failed)\nB & \"C\""})");
    EXPECT_EQ(viaJson.headers, std::vector<std::string>{"Content-Type: application/json"});
}

TEST(OutgoingRequestsTest, CommandGetsNumberAndTextAsSeparateWords) {
    SmsSettings sms;
    // The quotes keep "--message={text}" as one word. The result of splitCommandLine is
    // dereferenced, so this line must parse.
    sms.command = *splitCommandLine(R"(/usr/local/bin/send-text --to {number} "--message={text}")");
    // Semicolons and a newline stay inside one argument; no shell reads them.
    EXPECT_EQ(smsCommand(sms, "555", "a; rm -rf /\nb"),
              (std::vector<std::string>{"/usr/local/bin/send-text", "--to", "555",
                                        "--message=a; rm -rf /\nb"}));
}

TEST(OutgoingRequestsTest, AFieldNeverStartsAnOptionWord) {
    struct Case {
        std::string command;
        std::string text;
        bool guarded; // no {text} word stands before a "--"
        std::optional<std::vector<std::string>> arguments;
    };
    // A text starting with '-' gives nullopt when it would begin a word and no "--" stands before
    // that word. Inside "--text={text}" it cannot begin the word, so that command counts as
    // guarded.
    const Case cases[] = {
        {"/bin/send {number} {text}", "Router (Failed)", false,
         std::vector<std::string>{"/bin/send", "555", "Router (Failed)"}},
        {"/bin/send {number} {text}", "-rf (Failed)", false, std::nullopt},
        {"/bin/send {number} \"{text} now\"", "--help", false, std::nullopt},
        {"/bin/send -- {number} {text}", "--help", true,
         std::vector<std::string>{"/bin/send", "--", "555", "--help"}},
        {"/bin/send --to {number} --text={text}", "--help", true,
         std::vector<std::string>{"/bin/send", "--to", "555", "--text=--help"}},
        {"/bin/send -t {text} -- {number}", "-x", false, std::nullopt},
        {"/bin/send -- -t {text}", "-x", true,
         std::vector<std::string>{"/bin/send", "--", "-t", "-x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + " / " + c.text);
        SmsSettings sms;
        sms.command = *splitCommandLine(c.command);
        // guarded depends on the command alone, not on the text.
        EXPECT_EQ(commandGuardsFields(sms.command), c.guarded);
        EXPECT_EQ(smsCommand(sms, "555", c.text), c.arguments);
    }
}

TEST(OutgoingRequestsTest, WebhookBodyIsJsonFromTheTemplate) {
    WebhookSettings webhook;
    const OutgoingHttpRequest post =
        webhookRequest(webhook, "http://chat.example/hook", {"Tally Lamp: \"R\" failed", "T\n"});
    EXPECT_EQ(post.method, "POST");
    // The default template puts the subject, a blank line and the body into one JSON string.
    EXPECT_EQ(post.body, R"({"text": "Tally Lamp: \"R\" failed\n\nT\n"})");
}

} // namespace
} // namespace tally::gateway
