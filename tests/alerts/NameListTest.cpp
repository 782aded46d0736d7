#include "alerts/NameList.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

struct CountCase {
    std::string list;
    int count;
};

TEST(NameListTest, CountStopsAtTheFirstRepeatedNeighbour) {
    const std::vector<CountCase> cases = {
        {"", 1}, {"A", 1}, {"A, B", 2}, {"A, B, C", 3}, {"A, A, B", 1}, {"A, B, B, C", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameList::countEntries(c.list), c.count) << c.list;
}

struct DifferenceCase {
    std::string list;
    std::string other;
    std::string expected;
};

TEST(NameListTest, EntriesNotInTheOtherListKeepTheirOrder) {
    const std::vector<DifferenceCase> cases = {
        {"A, B", "", "A, B"}, {"", "A", ""},        // the empty entry leaves nothing behind
        {"B, A", "A", "B"},   {"PC2", "PC", "PC2"}, // whole names, not parts of names
        {"A, A, B", "", "A"},                       // counting stops at the repeat
        {"a", "A", "a"},                            // letter case matters
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameList::entriesNotIn(c.list, c.other), c.expected)
            << c.list << " / " << c.other;
}

TEST(NameListTest, ContainsMatchesWholeEntriesOnly) {
    EXPECT_TRUE(NameList::contains("Router, PC2", "PC2"));
    EXPECT_FALSE(NameList::contains("Router, PC2", "PC"));
    EXPECT_FALSE(NameList::contains("", "PC"));
    EXPECT_TRUE(NameList::contains("PC", "PC"));
}

} // namespace
} // namespace tally
