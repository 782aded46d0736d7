/*
 * Tests the NatTextHandler static text helpers one table at a time: field extraction, cutting
 * before a separator, case-insensitive replace and count, a position-dependent character scramble
 * and its inverse, folder-name mapping, a busy wait and line-break appending. The folder and wait
 * tests pass in FakeEnvironment and FakeClock, so each case sets its own environment variables and
 * time. A fresh fake is built for every case, so nothing carries over between cases.
 */
#include "support/NatTextHandler.h"

#include "fakes/FakeClock.h"
#include "fakes/FakeEnvironment.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace tally::test {
namespace {

struct ExtractCase {
    std::string text;
    int n;
    std::string separator;
    bool cutOff;
    std::string expected;
};

// Fields are numbered from zero. An index past the last field gives the last field, and a negative
// index gives the first. With cutOff false, the result runs from field n to the end of the text.
// Text without the separator counts as one field. An empty separator gives an empty result when
// cutting and the whole text when not.
TEST(NatTextHandlerTest, ExtractFieldSplitsAtSeparator) {
    const std::vector<ExtractCase> cases = {
        {"a,b,c", 1, ",", true, "b"},
        {"a,b,c", 0, ",", true, "a"},
        {"a,b,c", 2, ",", true, "c"},
        {"a,b,c", 5, ",", true, "c"},
        {"a,b,c", -3, ",", true, "a"},
        {"a,b,c", 1, ",", false, "b,c"},
        {"a,b,c", 0, ",", false, "a,b,c"},
        {"a,,c", 1, ",", true, ""},
        {"a,b,", 2, ",", true, ""},
        {"abc", 0, ",", true, "abc"},
        {"abc", 3, ",", true, "abc"},
        {"abc", 3, ",", false, "abc"},
        {"", 1, ",", true, ""},
        {"Router  (10.0.0.1)", 0, "  (", true, "Router"},
        {"Router  (10.0.0.1)", 1, "  (", true, "10.0.0.1)"},
        {"x, y, z", 1, ", ", true, "y"},
        {"x, y, z", 7, ", ", true, "z"},
        {"A;b", 1, "a", true, "A;b"}, // the separator is matched case-sensitively
        {"a,b", 1, "", true, ""},
        {"a,b", 1, "", false, "a,b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NatTextHandler::ExtractField(c.text, c.n, c.separator, c.cutOff), c.expected)
            << '"' << c.text << "\" n=" << c.n << " sep=\"" << c.separator << "\" cut=" << c.cutOff;
    }
}

struct KeepBeforeCase {
    std::string text;
    int n;
    int m;
    std::string separator;
    std::string expected;
};

// m counts separators starting at field n, and the result keeps what lies before the m-th one. For
// "a,b,c,d" with n=1 and m=2, counting starts at "b" and stops before the comma after "c". An m
// past the last separator keeps everything, and an n past the last field starts at the last field.
// With m=0, the two path cases differ only in whether the text begins with the separator.
TEST(NatTextHandlerTest, KeepBeforeSeparatorCutsBeforeMthOccurrence) {
    const std::vector<KeepBeforeCase> cases = {
        {"/home/zaz/desk", 0, 1, "/", ""},
        {"/home/zaz/desk", 0, 2, "/", "/home"},
        {"/home/zaz/desk", 0, 3, "/", "/home/zaz"},
        {"/home/zaz/desk", 0, 4, "/", "/home/zaz/desk"},
        {"/home/zaz/desk", 0, 0, "/", "/home/zaz/desk"},
        {"home/zaz", 0, 0, "/", ""},
        {"a,b,c,d", 1, 2, ",", "b,c"},
        {"a,b,c,d", 9, 1, ",", "d"},
        {"a::b::c", 0, 2, "::", "a::b"},
        {"", 0, 0, "/", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NatTextHandler::KeepBeforeSeparator(c.text, c.n, c.m, c.separator), c.expected)
            << '"' << c.text << "\" n=" << c.n << " m=" << c.m << " sep=\"" << c.separator << '"';
    }
}

struct ReplaceCase {
    std::string text;
    std::string search;
    std::string replacement;
    std::string expected;
};

// Matches are found left to right, without overlap and without regard to case, and inserted text
// is not searched again. So "aab" with "ab" replaced by "b" gives "ab", not "b". An empty search
// inserts the replacement before each character of non-empty text.
TEST(NatTextHandlerTest, ReplaceAllIgnoresCaseAndNeverRescansReplacement) {
    const std::vector<ReplaceCase> cases = {
        {"A<BR>B<br>", "<br>", "\n", "A\nB\n"},
        {"x<Br>y", "<br>", "<BR>", "x<BR>y"},
        {"x<br>", "<br>", "<br><br>", "x<br><br>"},
        {"aab", "ab", "b", "ab"},
        {"aaa", "aa", "X", "aX"},
        {"abc", "", "-", "-a-b-c"},
        {"", "", "-", ""},
        {"abc", "abcd", "-", "abc"},
        {"one two", "two", "", "one "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NatTextHandler::ReplaceAll(c.text, c.search, c.replacement), c.expected)
            << '"' << c.text << "\" search=\"" << c.search << '"';
    }
}

struct CountCase {
    std::string text;
    std::string search;
    int expected;
};

// Unlike ReplaceAll, overlapping matches all count, so "aa" occurs twice in "aaa". An empty search
// counts one match per character.
TEST(NatTextHandlerTest, CountOfCountsEveryMatchingPosition) {
    const std::vector<CountCase> cases = {
        {"a;b;;c", ";", 3}, {"aaa", "aa", 2}, {"AbAB", "ab", 2}, {"abc", "", 3},
        {"", ";", 0},       {"ab", "abc", 0}, {"xyz", ";", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NatTextHandler::CountOf(c.text, c.search), c.expected) << '"' << c.text << '"';
}

// The expected values follow code + 2 × position + 48, with positions counted from 1, and then 74
// taken off until the result is at most 122. For example, '\xFF' read as 255 gives 255 + 2 + 48 =
// 305, and taking off 74 three times leaves 83.
TEST(NatTextHandlerTest, ScrambleMatchesStoredEncoding) {
    EXPECT_EQ(NatTextHandler::Scramble("abc"), "ILO");
    EXPECT_EQ(NatTextHandler::Unscramble("ILO"), "abc");
    // 'y' (121) at position 1: 121 + 2 + 48 = 171, brought down once to 97.
    EXPECT_EQ(NatTextHandler::Scramble("y"), "a");
    // A code above 127 wraps through the range several times.
    EXPECT_EQ(NatTextHandler::Scramble("\xFF"), std::string(1, static_cast<char>(83)));
}

TEST(NatTextHandlerTest, ScrambleRoundTripsEveryCodeFrom48To121) {
    std::string all;
    for (int code = 48; code <= 121; ++code)
        all += static_cast<char>(code);
    for (const std::string& text : {all, std::string(all.rbegin(), all.rend())}) {
        const std::string scrambled = NatTextHandler::Scramble(text);
        ASSERT_EQ(scrambled.size(), text.size());
        for (const char c : scrambled) {
            // Every scrambled character must land in 49 to 122, the 74 codes one above the input
            // range 48 to 121.
            EXPECT_GE(static_cast<unsigned char>(c), 49);
            EXPECT_LE(static_cast<unsigned char>(c), 122);
        }
        EXPECT_EQ(NatTextHandler::Unscramble(scrambled), text);
        EXPECT_TRUE(NatTextHandler::SurvivesScrambling(text));
    }
}

TEST(NatTextHandlerTest, CharactersOutsideTheRangeDoNotSurvive) {
    // Each text holds at least one code outside 48 to 121. The zero byte needs the explicit
    // length, or the literal would end before it.
    const std::vector<std::string> texts = {"pass z", "z", "a b", "/", std::string("x\0", 2)};
    for (const std::string& text : texts) {
        EXPECT_FALSE(NatTextHandler::SurvivesScrambling(text)) << '"' << text << '"';
        EXPECT_NE(NatTextHandler::Unscramble(NatTextHandler::Scramble(text)), text);
    }
    // 'z' (122) comes back as the code 74 lower.
    EXPECT_EQ(NatTextHandler::Unscramble(NatTextHandler::Scramble("z")), "0");
}

TEST(NatTextHandlerTest, ScrambleHandlesVeryLongText) {
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += static_cast<char>('0' + i % 74);
    // Positions reach 100000, so the intermediate sum is far beyond a char, yet the result must
    // still land in range.
    const std::string scrambled = NatTextHandler::Scramble(text);
    // Last character: code 48 + 99999 % 74 = 73 at position 100000 gives
    // 73 + 200000 + 48 = 200121, which is 99 + 2703 * 74.
    EXPECT_EQ(scrambled.back(), 'c');
    EXPECT_EQ(NatTextHandler::Unscramble(scrambled), text);
}

struct FolderCase {
    std::string name;
    std::map<std::string, std::string> variables;
    std::string expected;
};

TEST(NatTextHandlerTest, ExpandFolderMapsNamesToLinuxFolders) {
    // Names match regardless of case. A set TMPDIR or HOME gets one trailing slash only if it
    // lacks one. An unset or empty TMPDIR falls back to /tmp/, while a missing HOME or an unknown
    // name gives "/".
    const std::vector<FolderCase> cases = {
        {"temp", {{"TMPDIR", "/var/Tmp/Zaz"}}, "/var/Tmp/Zaz/"},
        {"TEMP", {{"TMPDIR", "/var/tmp/"}}, "/var/tmp/"},
        {"temp", {}, "/tmp/"},
        {"temp", {{"TMPDIR", ""}}, "/tmp/"},
        {"temp", {{"TMPDIR", "/t"}}, "/t/"},
        {"Profile", {{"HOME", "/home/Zaz"}}, "/home/Zaz/"},
        {"favorites", {{"HOME", "/home/zaz/"}}, "/home/zaz/"},
        {"profile", {}, "/"},
        {"Windows", {}, "/usr/"},
        {"system32", {}, "/usr/bin/"},
        {"ProgramFiles", {}, "/opt/"},
        {"alldesktop", {}, "/usr/share/applications/"},
        {"allprograms", {}, "/usr/share/applications/"},
        {"ALLSTARTUP", {}, "/etc/xdg/autostart/"},
        {"downloads", {{"HOME", "/home/zaz"}}, "/"},
        {"", {}, "/"},
    };
    for (const auto& c : cases) {
        FakeEnvironment environment;
        environment.variables = c.variables;
        EXPECT_EQ(NatTextHandler::ExpandFolder(c.name, environment), c.expected)
            << '"' << c.name << '"';
    }
}

struct WaitCase {
    int seconds;
    std::uint64_t advancePerRead;
    int expectedPasses;
};

TEST(NatTextHandlerTest, WaitSecondsRunsEventsUntilTimeHasPassed) {
    // The clock starts at 5000 ms and moves advancePerRead on each read. With 250 ms steps, 1000
    // ms is reached only on the fourth pass; with 300 ms steps, 900 ms falls short, so a fourth
    // pass is needed. Zero or negative seconds still get one pass. The last case needs a 64-bit
    // target, since three billion ms takes three passes of one billion each.
    const std::vector<WaitCase> cases = {
        {1, 250, 4},  // elapsed reaches exactly 1000 ms on the fourth pass
        {1, 300, 4},  // 900 ms is not enough, 1200 ms is
        {2, 2000, 1}, // the first read after the pass already suffices
        {0, 0, 1},    // no wait still runs the events once
        {-5, 0, 1},   {3'000'000, 1'000'000'000, 3}, // 3e9 ms does not fit a 32-bit count
    };
    for (const auto& c : cases) {
        FakeClock clock;
        clock.ticks = 5000;
        clock.advancePerRead = c.advancePerRead;
        int passes = 0;
        NatTextHandler::WaitSeconds(c.seconds, clock, [&] { ++passes; });
        EXPECT_EQ(passes, c.expectedPasses) << c.seconds << " s, " << c.advancePerRead << " ms";
    }
}

TEST(NatTextHandlerTest, WaitSecondsStopsWhenClockGoesBackwards) {
    FakeClock clock;
    clock.ticks = 5000;
    clock.advancePerRead = 1;
    int passes = 0;
    // On the third pass the clock is set just below its start, and the wait must end there instead
    // of waiting out the ten seconds.
    NatTextHandler::WaitSeconds(10, clock, [&] {
        if (++passes == 3)
            clock.ticks = 4999;
    });
    EXPECT_EQ(passes, 3);
}

TEST(NatTextHandlerTest, AddLineBreaksAppendsLineFeedThenCarriageReturn) {
    std::string text = "Hello.";
    NatTextHandler::AddLineBreaks(2, text);
    EXPECT_EQ(text, "Hello.\n\r\n\r");
    NatTextHandler::AddLineBreaks(0, text);
    NatTextHandler::AddLineBreaks(-1, text);
    EXPECT_EQ(text, "Hello.\n\r\n\r");
}

} // namespace
} // namespace tally::test
