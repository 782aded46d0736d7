#include "core/DeviceList.h"

#include "fakes/DeviceListOf.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

using test::deviceListOf;

TEST(DeviceListTest, CheckableIndexList) {
    EXPECT_EQ(deviceListOf({}).checkableIndexList(), "");
    EXPECT_EQ(deviceListOf({" , , , , ,,", " , , , , ,,"}).checkableIndexList(), "");
    EXPECT_EQ(
        deviceListOf({"a,host1,No,,,No,", " , , , , ,,", "c,host3,No,,,No,"}).checkableIndexList(),
        "0,2");
    EXPECT_EQ(
        deviceListOf({"a,h1,No,,,No,", "b,host,No,,,No,", "c,h,No,,,No,", "d,1.2.3.4,No,,,No,"})
            .checkableIndexList(),
        "1,3");
}

TEST(DeviceListTest, EntriesBeyondCapacityAreKeptButNotChecked) {
    DeviceList list;
    for (std::size_t i = 0; i < DeviceList::kCapacity + 2; ++i)
        list.append(DeviceLine("pc" + std::to_string(i) + ",host,No,,,No,"));
    EXPECT_EQ(list.size(), 1001u);
    EXPECT_EQ(list.monitoredCount(), 999u);
    EXPECT_TRUE(list.isFull());
    const std::string indexes = list.checkableIndexList();
    EXPECT_EQ(indexes.substr(indexes.rfind(',') + 1), "998");
    EXPECT_EQ(list.at(1000).name(), "pc1000");
}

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
