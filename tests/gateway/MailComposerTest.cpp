#include "gateway/MailComposer.h"

#include <gtest/gtest.h>

namespace tally::gateway {
namespace {

TEST(MailComposerTest, QuotedPrintableKeepsLinesShortAndEscapesWhatMustBe) {
    EXPECT_EQ(quotedPrintable("a=b caf\xC3\xA9 \nend"), "a=3Db caf=C3=A9=20\r\nend");
    const std::string longLine(200, 'x');
    const std::string encoded = quotedPrintable(longLine);
    std::size_t start = 0;
    while (start < encoded.size()) {
        auto end = encoded.find("\r\n", start);
        if (end == std::string::npos)
            end = encoded.size();
        EXPECT_LE(end - start, 76u);
        start = end + 2;
    }
}

TEST(MailComposerTest, HeadersCannotBeInjectedAndNonAsciiSubjectsAreEncoded) {
    const StatusMessage message{"Tally Lamp: Caf\xC3\xA9 failed\r\nBcc: x@y", "body\n"};
    const MailMessage mail = composeMail("gw@x.example", {"a@x.example", "b@x.example"}, message,
                                         "Sun, 13 Dec 2026 03:00:00 +0000", "1.2@gw");
    EXPECT_EQ(mail.recipients, (std::vector<std::string>{"a@x.example", "b@x.example"}));
    EXPECT_EQ(mail.text.find("\r\nBcc:"), std::string::npos);
    EXPECT_NE(mail.text.find("Subject: =?UTF-8?B?"), std::string::npos);
    EXPECT_NE(mail.text.find("To: a@x.example,\r\n b@x.example\r\n"), std::string::npos);
    EXPECT_EQ(mail.text.substr(mail.text.size() - 10), "\r\n\r\nbody\r\n");
    EXPECT_EQ(encodedHeaderWord("plain"), "plain");
    EXPECT_EQ(encodedHeaderWord("\xC3\xA9"), "=?UTF-8?B?w6k=?=");
}

} // namespace
} // namespace tally::gateway
