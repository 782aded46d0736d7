#include "monitor/DiskCheck.h"

#include "core/AlertState.h"
#include "core/DeviceList.h"
#include "fakes/FakeDiskSpace.h"
#include "fakes/FakeTileBoard.h"
#include "fakes/RecordingCycleHost.h"

#include <gtest/gtest.h>
#include <vector>

namespace tally::test {
namespace {

constexpr std::int64_t kMB = 1'048'576;

class DiskCheckTest : public ::testing::Test {
protected:
    DeviceList devices;
    AlertState alerts;
    FakeTileBoard board;
    RecordingCycleHost host{board, alerts};
    FakeDiskSpace disks;
    DiskCheck check{devices, board, alerts, disks, host};

    void add(const std::string& name, const std::string& spaceCheck, const std::string& path) {
        devices.append(DeviceLine::encode(name, name + ".lan", false, spaceCheck, path, false, ""));
    }
};

struct VerdictCase {
    const char* spaceCheck;
    std::int64_t total;
    std::int64_t free;
    bool low;
};

TEST(DiskVerdictTest, ThresholdsTable) {
    const std::vector<VerdictCase> cases = {
        {"mb<500", 1000 * kMB, 500 * kMB - kMB / 10, true}, // 499.9 MB: 499 whole
        {"mb<500", 1000 * kMB, 500 * kMB, false},
        {"mb<500", -1, -1, true}, // unreadable counts as nothing free
        {"mb<0", -1, -1, false},
        {"mb<2048", 8000 * kMB, 4000 * kMB, false},
        // "%>N": the used share reaching N.
        {"%>90", 100 * kMB, 10 * kMB, true},     // 90 % used
        {"%>90", 100 * kMB, 10 * kMB + 1, true}, // 10.0.. % free is 10 whole: 90 % used
        {"%>90", 1000 * kMB, 105 * kMB, true},   // 10.5 % free -> 10 whole -> 90 % used
        {"%>90", 1000 * kMB, 110 * kMB, false},  // 11 % free -> 89 % used
        {"%>100", 100 * kMB, 0, true},
        {"%>0", 100 * kMB, 0, false}, // zero never warns
        {"%>90", 0, 0, false},        // no size: not judged
        {"%>90", -1, -1, false},      // unreadable size: not judged by share
        {"None", 100 * kMB, 0, false},
        {"", 100 * kMB, 0, false},
        {"gb<5", 100 * kMB, 0, false},
    };
    for (const VerdictCase& c : cases) {
        const DeviceLine device =
            DeviceLine::encode("PC", "pc", false, c.spaceCheck, "/s", false, "");
        EXPECT_EQ(DiskCheck::isLow(device, {true, c.total, c.free}), c.low)
            << c.spaceCheck << " total " << c.total << " free " << c.free;
    }
}

TEST_F(DiskCheckTest, RunsFirstThenEveryEleventhCycleWhileNothingIsLow) {
    add("Server", "mb<10", "/srv");
    disks.volumes["/srv"] = {true, 100 * kMB, 50 * kMB};
    std::vector<int> measuredIn;
    for (int cycle = 1; cycle <= 23; ++cycle) {
        const std::size_t before = disks.measured.size();
        check.finalChecks();
        if (disks.measured.size() != before)
            measuredIn.push_back(cycle);
    }
    EXPECT_EQ(measuredIn, (std::vector<int>{1, 12, 23}));
    EXPECT_EQ(check.diskCheckCountdown(), 10);
}

TEST_F(DiskCheckTest, RunsEveryCycleWhileADeviceIsLowAndMarksItEachTime) {
    add("Server", "mb<100", "/srv");
    disks.volumes["/srv"] = {true, 100 * kMB, 50 * kMB};
    for (int cycle = 1; cycle <= 3; ++cycle) {
        board.setTileState(0, TileState::OK); // the cycle's ping result
        check.finalChecks();
        EXPECT_EQ(board.tileState(0), TileState::Low) << "cycle " << cycle;
        EXPECT_EQ(alerts.lowDiskNow, "Server");
    }
    EXPECT_EQ(disks.measured.size(), 3u);
    disks.volumes["/srv"] = {true, 100 * kMB, 100 * kMB}; // space freed
    board.setTileState(0, TileState::OK);
    check.finalChecks();
    EXPECT_EQ(alerts.lowDiskNow, "");
    EXPECT_EQ(board.tileState(0), TileState::OK);
    check.finalChecks();
    EXPECT_EQ(disks.measured.size(), 4u); // back to the long cadence
}

TEST_F(DiskCheckTest, TipDataAndLowListInDeviceListOrder) {
    add("Alpha", "mb<500", "/a");
    add("Gone", "mb<500", "/unreachable");
    devices.append(DeviceLine::gap());
    add("Plain", "None", "/p");
    add("Beta", "%>80", "/b");
    add("Fine", "%>80", "/f");
    disks.volumes["/a"] = {true, 1000 * kMB, 400 * kMB};
    disks.volumes["/p"] = {true, 2000, 10};
    disks.volumes["/b"] = {true, 1000, 150}; // 85 % used
    disks.volumes["/f"] = {true, 1000, 500};
    board.setTileState(1, TileState::Dead);
    alerts.lowDiskNow = "Old";

    check.finalChecks();

    EXPECT_EQ(alerts.lowDiskNow, "Alpha, Beta");
    EXPECT_EQ(board.tipData(0), "Alpha,Alpha.lan,1048576000,419430400");
    EXPECT_EQ(board.tipData(1), "Gone,Gone.lan,0,0");
    EXPECT_EQ(board.tipData(2), " , ,0,0");
    EXPECT_EQ(board.tipData(3), "Plain,Plain.lan,2000,10");
    EXPECT_EQ(board.tileState(0), TileState::Low);
    EXPECT_EQ(board.tileState(1), TileState::Dead); // unreachable share: no verdict
    EXPECT_EQ(board.tileState(3), TileState::Unknown);
    EXPECT_EQ(board.tileState(4), TileState::Low);
    EXPECT_EQ(board.tileState(5), TileState::Unknown);
    // The gap's blank path is not asked for; each measured share lets the
    // user interface breathe once.
    EXPECT_EQ(disks.measured, (std::vector<std::string>{"/a", "/unreachable", "/p", "/b", "/f"}));
    EXPECT_EQ(host.eventPasses, 5);
}

TEST_F(DiskCheckTest, AListReplacedDuringAMeasurementEndsTheWalkSafely) {
    add("Alpha", "mb<500", "/a");
    add("Beta", "mb<500", "/a");
    add("Gamma", "mb<500", "/a");
    disks.volumes["/a"] = {true, 1000 * kMB, 100 * kMB};
    host.duringEvents = [&] {
        devices.clear();
        add("New", "None", "");
    };
    check.finalChecks();
    EXPECT_EQ(alerts.lowDiskNow, "Alpha"); // judged from the entry as it was measured
    EXPECT_EQ(board.tipData(0), "Alpha,Alpha.lan,1048576000,104857600");
    EXPECT_EQ(disks.measured.size(), 1u);
}

TEST_F(DiskCheckTest, UnreadableFiguresAreWrittenAsMinusOne) {
    add("Hung", "mb<1", "/hung");
    disks.volumes["/hung"] = DiskMeasurement::unreadable();
    check.finalChecks();
    EXPECT_EQ(board.tipData(0), "Hung,Hung.lan,-1,-1");
    EXPECT_EQ(alerts.lowDiskNow, "Hung");
}

} // namespace
} // namespace tally::test
