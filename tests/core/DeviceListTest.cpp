/*
 * Tests which entries of a DeviceList are handed out for checking, that the kept index list
 * follows every change to the list, and how the capacity limits monitoring but not storage.
 */
#include "core/DeviceList.h"

#include <gtest/gtest.h>
#include <vector>

namespace tally {
namespace {

// Gaps and hosts shorter than three characters are skipped, and the indexes count positions in the
// whole list, gaps included.
TEST(DeviceListTest, CheckableIndexes) {
    struct Case {
        const char* name;
        std::vector<const char*> lines;
        std::vector<int> expected;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"empty list", {}, {}},
        {"gaps only", {" , , , , ,,", " , , , , ,,"}, {}},
        {"gap between devices", {"a,host1,No,,,No,", " , , , , ,,", "c,host3,No,,,No,"}, {0, 2}},
        {"short hosts", {"a,h1,No,,,No,", "b,host,No,,,No,", "c,h,No,,,No,", "d,1.2.3.4,No,,,No,"}, {1, 3}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceList devices;
        for (const char* line : c.lines)
            devices.append(DeviceLine(line));
        EXPECT_EQ(devices.checkableIndexes(), c.expected);
    }
}

// The indexes are worked out once and kept: every change of the list must
// be seen by the next question.
TEST(DeviceListTest, CheckableIndexesFollowEveryChange) {
    DeviceList list;
    list.append(DeviceLine("a,host1,No,,,No,"));
    ASSERT_EQ(list.checkableIndexes(), (std::vector<int>{0}));
    list.append(DeviceLine("b,host2,No,,,No,"));
    EXPECT_EQ(list.checkableIndexes(), (std::vector<int>{0, 1}));
    list.replaceAll({DeviceLine::gap(), DeviceLine("c,host3,No,,,No,")});
    EXPECT_EQ(list.checkableIndexes(), (std::vector<int>{1}));
    // The copy keeps its own indexes, so clearing the original leaves the copy's answer unchanged.
    DeviceList copy = list;
    list.clear();
    EXPECT_TRUE(list.checkableIndexes().empty());
    EXPECT_EQ(copy.checkableIndexes(), (std::vector<int>{1}));
}

// Appending kCapacity plus two entries gives a size of 1001, so kCapacity is 999. Only indexes 0
// to 998 are monitored, yet entry 1000 is still stored and readable.
TEST(DeviceListTest, EntriesBeyondCapacityAreKeptButNotChecked) {
    DeviceList list;
    for (std::size_t i = 0; i < DeviceList::kCapacity + 2; ++i)
        list.append(DeviceLine("pc" + std::to_string(i) + ",host,No,,,No,"));
    EXPECT_EQ(list.size(), 1001u);
    EXPECT_EQ(list.monitoredCount(), 999u);
    EXPECT_TRUE(list.isFull());
    const std::vector<int> indexes = list.checkableIndexes();
    ASSERT_EQ(indexes.size(), 999u);
    EXPECT_EQ(indexes.back(), 998);
    EXPECT_EQ(list.at(1000).name(), "pc1000");
}

// isFull turns true at exactly kCapacity entries, even when every entry is a gap.
TEST(DeviceListTest, FullAtTheCapacity) {
    DeviceList list;
    for (std::size_t i = 0; i + 1 < DeviceList::kCapacity; ++i)
        list.append(DeviceLine::gap());
    EXPECT_FALSE(list.isFull());
    list.append(DeviceLine::gap());
    EXPECT_TRUE(list.isFull());
}

} // namespace
} // namespace tally
