/*
 * Table-driven checks of three text helpers: extractField picks the n-th piece of a string split
 * at a separator, replaceAll replaces matches, and countOf counts them. Each test walks its rows
 * and prints the inputs on failure, so the failing row can be told apart.
 */
#include "support/TextFields.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tally::test {
namespace {

// One extractField row. n counts from 0, and cutOff chooses between the single field and
// everything from that field to the end. An n past the last field gives the last field ("a,b,c", 5
// → "c"). A negative n gives the first. An empty separator gives "" when cutting off and the whole
// text otherwise.
struct ExtractCase {
    std::string text;
    int n;
    std::string separator;
    bool cutOff;
    std::string expected;
};

TEST(TextFieldsTest, ExtractFieldSplitsAtSeparator) {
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
        EXPECT_EQ(extractField(c.text, c.n, c.separator, c.cutOff), c.expected)
            << '"' << c.text << "\" n=" << c.n << " sep=\"" << c.separator << "\" cut=" << c.cutOff;
    }
}

struct ReplaceCase {
    std::string text;
    std::string search;
    std::string replacement;
    std::string expected;
};

// Matching ignores case ("<Br>"). Inserted text is never searched again ("aab" with "ab"→"b" gives
// "ab"). Matches never overlap ("aaa" gives "aX"). An empty search inserts before each character.
TEST(TextFieldsTest, ReplaceAllIgnoresCaseAndNeverRescansReplacement) {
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
        EXPECT_EQ(replaceAll(c.text, c.search, c.replacement), c.expected)
            << '"' << c.text << "\" search=\"" << c.search << '"';
    }
}

struct CountCase {
    std::string text;
    std::string search;
    int expected;
};

// Unlike replaceAll, every start position counts, so "aa" is found twice in "aaa". An empty search
// counts once per character.
TEST(TextFieldsTest, CountOfCountsEveryMatchingPosition) {
    // clang-format off
    const std::vector<CountCase> cases = {
        {"a;b;;c", ";", 3},
        {"aaa", "aa", 2},
        {"AbAB", "ab", 2},
        {"abc", "", 3},
        {"", ";", 0},
        {"ab", "abc", 0},
        {"xyz", ";", 0},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(countOf(c.text, c.search), c.expected) << '"' << c.text << '"';
}

} // namespace
} // namespace tally::test
