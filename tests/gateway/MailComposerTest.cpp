/*
 * Checks that composeMail keeps each header on one line, folds the To list and ends body lines
 * with CR LF. CR and LF in the Message-ID become spaces, and a subject with such bytes or
 * non-ASCII text goes out as a base64 UTF-8 encoded word.
 */
#include "gateway/MailComposer.h"

#include <gtest/gtest.h>

namespace tally::gateway {
namespace {

TEST(MailComposerTest, HeadersCannotBeInjectedAndNonAsciiSubjectsAreEncoded) {
    const StatusMessage message{"Tally Lamp: Caf\xC3\xA9 failed\r\nBcc: x@y", "a\n\nb\n"};
    const MailMessage mail = composeMail("gw@x.example", {"a@x.example", "b@x.example"}, message,
                                         "Sun, 13 Dec 2026 03:00:00 +0000", "1.2@gw\r\nBcc: z@y");
    EXPECT_EQ(mail.recipients, (std::vector<std::string>{"a@x.example", "b@x.example"}));
    EXPECT_EQ(mail.headers,
              (std::vector<std::string>{
                  "From: gw@x.example",
                  "To: a@x.example,\r\n b@x.example",
                  "Subject: =?UTF-8?B?VGFsbHkgTGFtcDogQ2Fmw6kgZmFpbGVkICBCY2M6IHhAeQ==?=",
                  "Date: Sun, 13 Dec 2026 03:00:00 +0000",
                  "Message-ID: <1.2@gw  Bcc: z@y>",
                  "Auto-Submitted: auto-generated",
              }));
    EXPECT_EQ(mail.body, "a\r\n\r\nb\r\n");
    EXPECT_EQ(encodedHeaderWord("plain"), "plain");
    EXPECT_EQ(encodedHeaderWord("\xC3\xA9"), "=?UTF-8?B?w6k=?=");
    // Text that merely looks like an encoded word is itself encoded.
    EXPECT_EQ(encodedHeaderWord("=?UTF-8?Q?x?="), "=?UTF-8?B?PT9VVEYtOD9RP3g/PQ==?=");
    // 989 bytes of plain text stay as they are; one byte more is encoded.
    const std::string longest(989, 'x');
    EXPECT_EQ(encodedHeaderWord(longest), longest);
    EXPECT_EQ(encodedHeaderWord(longest + "x").substr(0, 10), "=?UTF-8?B?");
}

} // namespace
} // namespace tally::gateway
