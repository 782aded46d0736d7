/*
 * Tests parseGatewayQuery, which reads a query as a numeric code, a comma, and a payload. Code 10
 * gives an EmailRequest, 11 an SmsRequest and 42 a ReleaseQuery; anything malformed gives a
 * BadRequest. Results are checked with std::get_if or holds_alternative. One test also formats an
 * e-mail with StatusMessage::fromEmail.
 */
#include "gateway/GatewayRequest.h"

#include "gateway/StatusMessage.h"

#include <gtest/gtest.h>

namespace tally::gateway {
namespace {

// Recipients are split on ';' with surrounding spaces dropped. After the first '|', each row is
// four fields, each closed by '|'. The escaped bars are decoded before splitting, so they act as
// separators. The run of five %7C after "Failed" closes Failed and then four empty fields, which
// form the all-empty second row.
TEST(GatewayRequestTest, StatusEMailIsDecodedThenSplitIntoRowsInListOrder) {
    // As the monitor's client puts it on the wire: bars and spaces escaped.
    const auto request = parseGatewayQuery(
        "10,a@x.example;%20b@y.example;%7CRouter%7C192.168.1.1%7CUnknown%7CFailed%7C%7C%7C%7C%7C"
        "Mail%7Cmail%7CDisk%20Low%7COK%7C");
    const auto* email = std::get_if<EmailRequest>(&request);
    ASSERT_NE(email, nullptr);
    EXPECT_EQ(email->recipients, (std::vector<std::string>{"a@x.example", "b@y.example"}));
    EXPECT_FALSE(email->isTest);
    EXPECT_EQ(email->rows, (std::vector<StatusRow>{{"Router", "192.168.1.1", "Unknown", "Failed"},
                                                   {"", "", "", ""},
                                                   {"Mail", "mail", "Disk Low", "OK"}}));
}

// After the last row, newline-separated lines of the form "N device(s) behind X unreachable." fill
// behindLines. In the body, every column but the last is padded to its widest cell plus two
// spaces. "Address" (7) against "r" gives a width of 9, and "Unknown" (7) widens "Disk" to 9 as
// well. A blank line separates the table from the behind lines.
TEST(GatewayRequestTest, BehindLinesAfterTheRowsGoIntoTheMessage) {
    const auto request = parseGatewayQuery(
        "10,a@x.example|Router|r|Unknown|Failed|3%20device(s)%20behind%20Router%20unreachable."
        "%0A12%20device(s)%20behind%20Core%20Switch%20unreachable.");
    const auto* email = std::get_if<EmailRequest>(&request);
    ASSERT_NE(email, nullptr);
    EXPECT_EQ(email->behindLines,
              (std::vector<std::string>{"3 device(s) behind Router unreachable.",
                                        "12 device(s) behind Core Switch unreachable."}));
    EXPECT_EQ(StatusMessage::fromEmail(*email).body,
              "Device  Address  Disk     Ping\n"
              "Router  r        Unknown  Failed\n"
              "\n"
              "3 device(s) behind Router unreachable.\n"
              "12 device(s) behind Core Switch unreachable.\n");
}

// The trailing ';' after the tenth address adds no recipient. An eleventh real address is refused,
// and the detail gives the count.
TEST(GatewayRequestTest, AnEMailNamesAtMostTenRecipients) {
    std::string addresses;
    for (int i = 1; i <= 10; ++i)
        addresses += std::to_string(i) + "@x.example;";
    const auto request = parseGatewayQuery("10," + addresses + "|Tally Lamp Test Message");
    ASSERT_TRUE(std::holds_alternative<EmailRequest>(request));
    EXPECT_EQ(std::get<EmailRequest>(request).recipients.size(), 10u);
    const auto eleven =
        parseGatewayQuery("10," + addresses + "11@x.example|Tally Lamp Test Message");
    ASSERT_TRUE(std::holds_alternative<BadRequest>(eleven));
    EXPECT_EQ(std::get<BadRequest>(eleven).detail, "e-mail to 11 addresses, more than 10");
}

// The fixed test text marks a request as a test in both forms: escaped in the e-mail, raw in the
// SMS.
TEST(GatewayRequestTest, TestFormsAreRecognised) {
    const auto email = parseGatewayQuery("10,a@x.example|Tally%20Lamp%20Test%20Message");
    ASSERT_TRUE(std::holds_alternative<EmailRequest>(email));
    EXPECT_TRUE(std::get<EmailRequest>(email).isTest);
    const auto sms = parseGatewayQuery("11,u,p,555,Tally Lamp Test Message");
    ASSERT_TRUE(std::holds_alternative<SmsRequest>(sms));
    EXPECT_TRUE(std::get<SmsRequest>(sms).isTest);
}

// Fields are user, password, number and text, and the password may hold a bare comma. Here "pa,ss
// w" survives intact while number and text come out whole. The text's trailing newline is dropped.
TEST(GatewayRequestTest, SmsFieldsWithLineBreaksAndACommaInThePassword) {
    const auto request = parseGatewayQuery(
        "11,user,pa,ss%20w,+44 20 7946 0000,Loop1 (Disk Low)%0ASilent (Failed)%0A");
    const auto* sms = std::get_if<SmsRequest>(&request);
    ASSERT_NE(sms, nullptr);
    EXPECT_EQ(sms->user, "user");
    EXPECT_EQ(sms->password, "pa,ss w");
    EXPECT_EQ(sms->number, "+44 20 7946 0000");
    EXPECT_EQ(sms->text, "Loop1 (Disk Low)\nSilent (Failed)");
    EXPECT_FALSE(sms->isTest);
}

// %2C is decoded only after the fields are split, so escaped commas stay inside user, password and
// text. %C3%BC passes through as UTF-8.
TEST(GatewayRequestTest, EscapedCommasStayInsideTheirSmsFields) {
    const auto request =
        parseGatewayQuery("11,us%2Cer,p%23ss%2C%2B,%2B44%20111,PC%231%2C%20B%C3%BCro%0A");
    const auto* sms = std::get_if<SmsRequest>(&request);
    ASSERT_NE(sms, nullptr);
    EXPECT_EQ(sms->user, "us,er");
    EXPECT_EQ(sms->password, "p#ss,+");
    EXPECT_EQ(sms->number, "+44 111");
    EXPECT_EQ(sms->text, "PC#1, B\xC3\xBCro");
}

// The product code is kept as the digit string "330", not a number.
TEST(GatewayRequestTest, ReleaseQueryCarriesTheProductCode) {
    const auto request = parseGatewayQuery("42,330");
    ASSERT_TRUE(std::holds_alternative<ReleaseQuery>(request));
    EXPECT_EQ(std::get<ReleaseQuery>(request).productCode, "330");
}

// %E9 alone is not valid UTF-8, so it is read as Latin-1 é and stored as C3 A9. CR and LF each
// become a space, leaving two spaces before "Bcc". Valid UTF-8 in the host is kept as it is.
TEST(GatewayRequestTest, NonUtf8BytesAreReadAsLatin1AndControlsCannotBreakLines) {
    const auto request =
        parseGatewayQuery("10,a@x.example|Caf%E9%0D%0ABcc:%20x|h%C3%A9|Unknown|OK|");
    const auto* email = std::get_if<EmailRequest>(&request);
    ASSERT_NE(email, nullptr);
    ASSERT_EQ(email->rows.size(), 1u);
    EXPECT_EQ(email->rows[0].name, "Caf\xC3\xA9  Bcc: x");
    EXPECT_EQ(email->rows[0].host, "h\xC3\xA9");
}

// Among these, a Latin-1 byte is refused in an address though it is accepted in a row. So are a
// text made only of line breaks, a '%' not followed by two hex digits, and any number other than
// '+', digits and spaces.
TEST(GatewayRequestTest, MalformedQueriesAreBadRequests) {
    const char* cases[] = {
        "",
        "10",
        "99,whatever",
        "1x,abc",
        "10,a@x.example",              // no bar
        "10,|Tally Lamp Test Message", // no address
        "10,not-an-address|Tally Lamp Test Message",
        "10,a@x.example%0D%0ABcc: c@y.example|Tally Lamp Test Message",
        "10,<a@x.example>|Tally Lamp Test Message",
        "10,caf%E9@x.example|Tally Lamp Test Message", // not UTF-8
        "10,a@x.example|Router|1.2.3.4|Unknown",       // row not closed
        "10,a@x.example|Router|1.2.3.4|Unknown|",      // three fields
        "10,a@x.example|Router|1.2.3.4|Broken|OK|",
        // After the rows only whole behind lines.
        "10,a@x.example|Router|1.2.3.4|Unknown|Failed|Mail",
        "10,a@x.example|Router|1.2.3.4|Unknown|Failed|3 device(s) behind Router",
        "10,a@x.example|Router|1.2.3.4|Unknown|Failed|device(s) behind Router unreachable.",
        "10,a@x.example|Router|1.2.3.4|Unknown|Failed|3 device(s) behind  unreachable.%0AX",
        "10,a@x.example|3 device(s) behind Router unreachable.",
        "11,user,pass,555",   // no text
        "11,user,pass,,text", // no number
        "11,user,pass,call me,text",
        // A number is "+", digits and spaces: nothing an SMS command could
        // take for an option.
        "11,user,pass,-555,text",
        "11,user,pass,--help,text",
        "11,user,pass,555-1234,text",
        "11,user,pass,(0)555,text",
        "11,user,pass,+44+1,text",
        "11,user,pass,+,text",
        "11,user,pass,555.1,text",
        "11,user,pass,555,%0A%0A",
        "11,user,pass,555,50%", // broken escape
        "10,a@x.example|%zzRouter|h|Unknown|OK|",
        "10,1@x.example;2@x.example;3@x.example;4@x.example;5@x.example;6@x.example;"
        "7@x.example;8@x.example;9@x.example;10@x.example;11@x.example|Tally Lamp Test Message",
    };
    for (const char* query : cases)
        EXPECT_TRUE(std::holds_alternative<BadRequest>(parseGatewayQuery(query))) << query;
}

} // namespace
} // namespace tally::gateway
