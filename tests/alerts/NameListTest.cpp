/*
 * Checks NameList on the comma-and-space lists of device names: counting entries, taking one
 * list's entries out of another, and whole-entry lookup.
 */
#include "alerts/NameList.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

struct CountCase {
    std::string list;
    int count;
};

// An empty list counts as one entry, and counting stops where an entry equals the one before it:
// "A, B, B, C" gives 2.
TEST(NameListTest, CountStopsAtTheFirstRepeatedNeighbour) {
    // clang-format off
    const std::vector<CountCase> cases = {
        {"", 1},
        {"A", 1},
        {"A, B", 2},
        {"A, B, C", 3},
        {"A, A, B", 1},
        {"A, B, B, C", 2},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE("list \"" + c.list + "\"");
        EXPECT_EQ(NameList::countEntries(c.list), c.count);
    }
}

struct DifferenceCase {
    const char* name;
    std::string list;
    std::string other;
    std::string expected;
};

// Only the counted entries are kept, so "A, A, B" gives "A". Names are compared whole and with
// case, so "PC" takes nothing from "PC2".
TEST(NameListTest, EntriesNotInTheOtherListKeepTheirOrder) {
    const std::vector<DifferenceCase> cases = {
        {"nothing to take away", "A, B", "", "A, B"},
        {"the empty entry leaves nothing behind", "", "A", ""},
        {"one entry taken away", "B, A", "A", "B"},
        {"whole names, not parts of names", "PC2", "PC", "PC2"},
        {"counting stops at the repeat", "A, A, B", "", "A"},
        {"letter case matters", "a", "A", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NameList::entriesNotIn(c.list, c.other), c.expected);
    }
}

// A part of an entry or an empty list never matches.
TEST(NameListTest, ContainsMatchesWholeEntriesOnly) {
    EXPECT_TRUE(NameList::contains("Router, PC2", "PC2"));
    EXPECT_FALSE(NameList::contains("Router, PC2", "PC"));
    EXPECT_FALSE(NameList::contains("", "PC"));
    EXPECT_TRUE(NameList::contains("PC", "PC"));
}

} // namespace
} // namespace tally
