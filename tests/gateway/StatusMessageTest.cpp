/*
 * Checks how status rows become a mail subject and an aligned table, the fixed subject of a test
 * message, and which placeholders fillTemplate fills.
 */
#include "gateway/StatusMessage.h"

#include <gtest/gtest.h>

namespace tally::gateway {
namespace {

TEST(StatusMessageTest, SubjectNamesWhatHappenedInListOrder) {
    struct Case {
        const char* name;
        std::vector<StatusRow> rows;
        std::string subject;
    };
    // Rows hold device, address, disk and ping, and an empty row is a gap. Events are listed in
    // row order, a failure before low disk within a row. After six events the rest are counted: 8
    // - 6 = 2 here.
    const Case cases[] = {
        {"a failure and a low disk around a gap",
         {{"Router", "r", "Unknown", "Failed"}, {}, {"Mail", "m", "Disk Low", "OK"}},
         "Tally Lamp: Router failed; Mail low on disk space"},
        {"one device failed and low on disk",
         {{"Files", "f", "Disk Low", "Failed"}},
         "Tally Lamp: Files failed; Files low on disk space"},
        {"all OK", {{"Web", "w", "Unknown", "OK"}}, "Tally Lamp: all devices OK"},
        {"more than six events",
         {{"A", "", "Unknown", "Failed"},
          {"B", "", "Unknown", "Failed"},
          {"C", "", "Unknown", "Failed"},
          {"D", "", "Unknown", "Failed"},
          {"E", "", "Unknown", "Failed"},
          {"F", "", "Unknown", "Failed"},
          {"G", "", "Unknown", "Failed"},
          {"H", "", "Disk Low", "OK"}},
         "Tally Lamp: A failed; B failed; C failed; D failed; E failed; F failed; and 2 more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statusSubject(c.rows), c.subject);
    }
}

TEST(StatusMessageTest, TableLinesUpColumnsAndKeepsGapsAsBlankRows) {
    const std::vector<StatusRow> rows{{"Router", "192.168.1.1", "Unknown", "Failed"},
                                      {},
                                      {"Caf\xC3\xA9", "mail", "Disk Low", "OK"}};
    // Each column is as wide as its widest value plus two spaces, counted in characters. The
    // two-byte letter counts once, so the five-byte Café gets four spaces, where six-letter Router
    // gets two.
    EXPECT_EQ(statusTable(rows), "Device  Address      Disk      Ping\n"
                                 "Router  192.168.1.1  Unknown   Failed\n"
                                 "\n"
                                 "Caf\xC3\xA9    mail         Disk Low  OK\n");
}

TEST(StatusMessageTest, TestFormHasItsOwnSubject) {
    EmailRequest request;
    request.isTest = true;
    const StatusMessage message = StatusMessage::fromEmail(request);
    EXPECT_EQ(message.subject, "Tally Lamp: test message");
    // rfind from position 0 matches only at the start, so this checks that the body begins with
    // that line.
    EXPECT_EQ(message.body.rfind("Tally Lamp Test Message\n", 0), 0u);
}

TEST(StatusMessageTest, TemplateFillsKnownPlaceholdersOnly) {
    // A filled value is not scanned again, so {number} inside the text stays. Unknown placeholders
    // are left as written.
    EXPECT_EQ(fillTemplate(R"({"to":"{number}","t":"{text}","x":"{other}"})",
                           {{"number", "5"}, {"text", "a{number}"}}),
              R"({"to":"5","t":"a{number}","x":"{other}"})");
    // A brace with no closing brace is left alone.
    EXPECT_EQ(fillTemplate("{", {{"a", "b"}}), "{");
    EXPECT_EQ(fillTemplate("x{a}", {{"a", "b"}}), "xb");
}

} // namespace
} // namespace tally::gateway
