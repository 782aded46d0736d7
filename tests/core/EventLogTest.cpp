#include "core/EventLog.h"

#include "fakes/FakeClock.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

TEST(EventLogTest, LinesCarryTheTimeOfDayAndAFullStop) {
    test::FakeClock clock;
    EventLog log(clock);
    std::vector<std::string> seen;
    log.setLineAddedHandler([&](const std::string& line, int) { seen.push_back(line); });

    clock.setTime(14, 5, 32);
    log.addToLog("SETTINGS: Saved");
    clock.setTime(9, 0, 7);
    log.addToLog("SETTINGS: Saved");
    clock.setTime(23, 59, 59);
    log.addToLog("DEVICE(S) OFF-LINE: MAILSRV, PRINTER.");

    const std::vector<std::string> expected = {
        "14:05:32:> SETTINGS: Saved.",
        "09:00:07:> SETTINGS: Saved.",
        "23:59:59:> DEVICE(S) OFF-LINE: MAILSRV, PRINTER..",
    };
    EXPECT_EQ(log.lines(), expected);
    EXPECT_EQ(seen, expected);
}

// Texts from outside (settings values, archive entry names, servers'
// answers) can neither start a line of their own nor reach a terminal raw.
TEST(EventLogTest, ControlCharactersInAMessageAreEscaped) {
    const struct {
        const char* message;
        const char* line;
    } cases[] = {
        {"SKIN: ok\n00:00:00:> DEVICE(S) BACK ON-LINE: Mail",
         "SKIN: ok\\n00:00:00:> DEVICE(S) BACK ON-LINE: Mail."},
        {"Name: a\rb", "Name: a\\rb."},
        {"Name: \x1b[8mhidden", "Name: \\x1b[8mhidden."},
        {"tab\tand\x7f del", "tab\\tand\\x7f del."},
        {"csi \xc2\x9b"
         "2J",
         "csi \\u009b2J."},
        {"caf\xc3\xa9 \\ path", "caf\xc3\xa9 \\ path."},
    };
    for (const auto& each : cases) {
        test::FakeClock clock;
        EventLog log(clock);
        std::string seen;
        log.setLineAddedHandler([&](const std::string& line, int) { seen = line; });
        log.addToLog(each.message);
        EXPECT_EQ(seen, std::string("00:00:00:> ") + each.line) << each.message;
        EXPECT_EQ(seen.find_first_of("\n\r\x1b"), std::string::npos);
    }
}

TEST(EventLogTest, KeepsEveryLineInOrder) {
    test::FakeClock clock;
    EventLog log(clock);
    for (int i = 0; i < 20000; ++i)
        log.addToLog("LINE " + std::to_string(i));
    ASSERT_EQ(log.lines().size(), 20000u);
    EXPECT_EQ(log.lines().front(), "00:00:00:> LINE 0.");
    EXPECT_EQ(log.lines().back(), "00:00:00:> LINE 19999.");
}

TEST(EventLogTest, KeepsTheNewestLinesOnly) {
    test::FakeClock clock;
    EventLog log(clock);
    std::size_t seen = 0;
    log.setLineAddedHandler([&](const std::string&, int) { ++seen; });
    const std::size_t added = EventLog::kMaxLines + 5;
    for (std::size_t i = 0; i < added; ++i)
        log.addToLog("LINE " + std::to_string(i));
    ASSERT_EQ(log.lines().size(), EventLog::kMaxLines);
    EXPECT_EQ(log.lines().front(), "00:00:00:> LINE 5.");
    EXPECT_EQ(log.lines().back(), "00:00:00:> LINE " + std::to_string(added - 1) + ".");
    EXPECT_EQ(seen, added);
}

} // namespace
} // namespace tally
