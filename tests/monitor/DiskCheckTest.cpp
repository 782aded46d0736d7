/*
 * Tests of DiskCheck. finalChecks surveys the share path of each entry except a gap's blank one,
 * writes the figures to the board, and marks low devices on the board and in the alert state. Only
 * after that does it call the continuation it was given. The static isLow holds the threshold
 * rules and is checked against a table. A countdown spaces surveys out while nothing is low.
 * Figures held back by the fake survey arrive later, and both a changed device list and shut-down
 * limit what those late figures may touch.
 */
#include "monitor/DiskCheck.h"

#include "core/AlertState.h"
#include "core/DeviceList.h"
#include "fakes/FakeDiskSurvey.h"
#include "fakes/FakeTileBoard.h"

#include <gtest/gtest.h>
#include <vector>

namespace tally::test {
namespace {

// Bytes in a megabyte, so the sizes below read in whole MB.
constexpr std::int64_t kMB = 1'048'576;

class DiskCheckTest : public ::testing::Test {
protected:
    DeviceList devices;
    AlertState alerts;
    FakeTileBoard board;
    FakeDiskSurvey disks;
    // Declared after the members it is built on, so those are constructed first and outlive it.
    DiskCheck check{devices, board, alerts, disks};
    int followUps = 0; // what the cycle does after the check (its alert pass)

    void finalChecks() {
        // Each call stands for the end of one cycle. The lambda counts how often the cycle would
        // go on.
        check.finalChecks([this] { ++followUps; });
    }

    void add(const std::string& name, const std::string& spaceCheck, const std::string& path) {
        // Each device gets the host "<name>.lan", which shows up in the board's disk figures.
        devices.append(DeviceLine::encode(name, name + ".lan", false, spaceCheck, path, false, ""));
    }
};

// One verdict row: the entry's space check, the share's total and free bytes, and whether the
// entry must count as low.
struct VerdictCase {
    const char* spaceCheck;
    std::int64_t total;
    std::int64_t free;
    bool low;
};

TEST(DiskVerdictTest, ThresholdsTable) {
    // "mb<N" compares whole free megabytes with N, so 499.9 MB free counts as 499, which is under
    // 500. "%>N" rounds the free share down and takes used as 100 minus it, so 105 of 1000 MB free
    // is 10 % free and 90 % used, which reaches 90. Forms such as "gb<5", "None" and the empty
    // string never warn.
    const std::vector<VerdictCase> cases = {
        {"mb<500", 1000 * kMB, 500 * kMB - kMB / 10, true}, // 499.9 MB: 499 whole
        {"mb<500", 1000 * kMB, 500 * kMB, false},
        {"mb<500", -1, -1, false}, // figures that say nothing are not judged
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
        // {true, total, free} stands for figures that were read, with the row's sizes.
        EXPECT_EQ(DiskCheck::isLow(device, {true, c.total, c.free}), c.low)
            << c.spaceCheck << " total " << c.total << " free " << c.free;
    }
}

TEST_F(DiskCheckTest, RunsFirstThenEveryEleventhCycleWhileNothingIsLow) {
    add("Server", "mb<10", "/srv");
    disks.volumes["/srv"] = {true, 100 * kMB, 50 * kMB};
    std::vector<int> measuredIn;
    // Twenty-three cycles with plenty of space. The share is measured in cycle 1, then after ten
    // skipped cycles in cycle 12, and again in cycle 23.
    for (int cycle = 1; cycle <= 23; ++cycle) {
        const std::size_t before = disks.measured.size();
        finalChecks();
        if (disks.measured.size() != before)
            measuredIn.push_back(cycle);
    }
    EXPECT_EQ(measuredIn, (std::vector<int>{1, 12, 23}));
    // Ten cycles remain before the next survey.
    EXPECT_EQ(check.diskCheckCountdown(), 10);
}

TEST_F(DiskCheckTest, RunsEveryCycleWhileADeviceIsLowAndMarksItEachTime) {
    add("Server", "mb<100", "/srv");
    disks.volumes["/srv"] = {true, 100 * kMB, 50 * kMB};
    for (int cycle = 1; cycle <= 3; ++cycle) {
        // Stands in for the cycle's ping result, which the low verdict overrides.
        board.setTileState(0, TileState::OK); // the cycle's ping result
        finalChecks();
        EXPECT_EQ(board.tileState(0), TileState::Low) << "cycle " << cycle;
        EXPECT_EQ(alerts.lowDiskNow, "Server");
    }
    EXPECT_EQ(disks.measured.size(), 3u);
    // Once the share has room again, the alert text is emptied and the tile keeps its ping state.
    disks.volumes["/srv"] = {true, 100 * kMB, 100 * kMB}; // space freed
    board.setTileState(0, TileState::OK);
    finalChecks();
    EXPECT_EQ(alerts.lowDiskNow, "");
    EXPECT_EQ(board.tileState(0), TileState::OK);
    // The next cycle skips the survey, because the countdown is back in force.
    finalChecks();
    EXPECT_EQ(disks.measured.size(), 4u); // back to the long cadence
}

TEST_F(DiskCheckTest, DiskFiguresAndLowListInDeviceListOrder) {
    add("Alpha", "mb<500", "/a");
    add("Gone", "mb<500", "/unreachable");
    devices.append(DeviceLine::gap());
    add("Plain", "None", "/p");
    add("Beta", "%>80", "/b");
    add("Fine", "%>80", "/f");
    // "/unreachable" is given no volume, so its survey yields no figures.
    disks.volumes["/a"] = {true, 1000 * kMB, 400 * kMB};
    disks.volumes["/p"] = {true, 2000, 10};
    disks.volumes["/b"] = {true, 1000, 150}; // 85 % used
    disks.volumes["/f"] = {true, 1000, 500};
    // Gone's tile is Dead from its ping. With no figures it gets no disk verdict and stays Dead.
    board.setTileState(1, TileState::Dead);
    // Stale text that the check must replace.
    alerts.lowDiskNow = "Old";

    finalChecks();

    EXPECT_EQ(alerts.lowDiskNow, "Alpha, Beta");
    DeviceMarks lowDevices;
    lowDevices.mark(0, "Alpha");
    lowDevices.mark(4, "Beta");
    EXPECT_EQ(alerts.lowDiskDevices, lowDevices);
    // 1000 MB and 400 MB in bytes are 1048576000 and 419430400.
    EXPECT_EQ(board.diskFigures(0), (DiskFigures{"Alpha", "Alpha.lan", 1048576000, 419430400}));
    EXPECT_EQ(board.diskFigures(1), (DiskFigures{"Gone", "Gone.lan", 0, 0}));
    // The gap is recorded with blank names and zero sizes.
    EXPECT_EQ(board.diskFigures(2), (DiskFigures{" ", " ", 0, 0}));
    // Plain's "None" still has its figures shown, although it is never judged.
    EXPECT_EQ(board.diskFigures(3), (DiskFigures{"Plain", "Plain.lan", 2000, 10}));
    EXPECT_EQ(board.tileState(0), TileState::Low);
    EXPECT_EQ(board.tileState(1), TileState::Dead); // unreachable share: no verdict
    EXPECT_EQ(board.tileState(3), TileState::Unknown);
    // Beta has 150 of 1000 free, so 85 % is used, which is above 80. Fine has half free and is
    // left as it was.
    EXPECT_EQ(board.tileState(4), TileState::Low);
    EXPECT_EQ(board.tileState(5), TileState::Unknown);
    // One survey of every share but the gap's blank path, then the cycle
    // goes on.
    EXPECT_EQ(disks.measured, (std::vector<std::string>{"/a", "/unreachable", "/p", "/b", "/f"}));
    EXPECT_EQ(followUps, 1);
}

// While the shares are out, the cycle waits and the last verdicts stand;
// the figures are then applied in device-list order before the cycle goes on.
TEST_F(DiskCheckTest, TheCycleGoesOnOnlyOnceTheFiguresAreApplied) {
    add("Alpha", "mb<500", "/a");
    add("Beta", "mb<500", "/b");
    disks.volumes["/a"] = {true, 1000 * kMB, 100 * kMB};
    disks.volumes["/b"] = {true, 1000 * kMB, 100 * kMB};
    alerts.lowDiskNow = "Old";
    // Holds the surveys, so the state while they are out can be inspected.
    disks.holdAnswers = true;
    finalChecks();
    EXPECT_EQ(followUps, 0);
    EXPECT_EQ(alerts.lowDiskNow, "Old");
    EXPECT_EQ(board.diskFigures(0), (DiskFigures{}));
    disks.answerHeld();
    EXPECT_EQ(followUps, 1);
    EXPECT_EQ(alerts.lowDiskNow, "Alpha, Beta");
    EXPECT_EQ(board.tileState(1), TileState::Low);
}

// Figures arriving for a list that changed meanwhile go only to the entries
// that are still the ones measured.
TEST_F(DiskCheckTest, AListChangedWhileMeasuringGetsOnlyItsOwnFigures) {
    // Three entries on one share are measured, and the list is rebuilt before the answers come.
    add("Alpha", "mb<500", "/a");
    add("Beta", "mb<500", "/a");
    add("Gamma", "mb<500", "/a");
    disks.volumes["/a"] = {true, 1000 * kMB, 100 * kMB};
    disks.holdAnswers = true;
    finalChecks();
    // Keeps Gamma's line so it can be put back at the same place.
    const DeviceLine gamma = devices.at(2);
    devices.clear();
    // Alpha returns with the same fields at index 0, New takes Beta's index 1, Gamma comes back at
    // index 2 and Delta is added at index 3.
    add("Alpha", "mb<500", "/a");
    add("New", "None", "");
    devices.append(gamma);
    add("Delta", "mb<500", "/a");
    disks.answerHeld();
    // Only the entries that match what was sent out, Alpha and Gamma, get figures and verdicts.
    EXPECT_EQ(alerts.lowDiskNow, "Alpha, Gamma");
    EXPECT_EQ(board.diskFigures(0), (DiskFigures{"Alpha", "Alpha.lan", 1048576000, 104857600}));
    EXPECT_EQ(board.diskFigures(1), (DiskFigures{}));
    // New, standing in Beta's place, gets neither figures nor a verdict.
    EXPECT_EQ(board.tileState(1), TileState::Unknown);
    EXPECT_EQ(board.diskFigures(3), (DiskFigures{})); // not there when the shares were sent out
    EXPECT_EQ(followUps, 1);
}

TEST_F(DiskCheckTest, FiguresArrivingAfterShutDownAreDropped) {
    add("Alpha", "mb<500", "/a");
    disks.volumes["/a"] = {true, 1000 * kMB, 100 * kMB};
    disks.holdAnswers = true;
    finalChecks();
    // Shuts down while the survey is held. The late figures are discarded and the cycle is never
    // continued.
    check.shutDown();
    disks.answerHeld();
    EXPECT_EQ(followUps, 0);
    EXPECT_EQ(alerts.lowDiskNow, "");
    EXPECT_EQ(board.diskFigures(0), (DiskFigures{}));
}

TEST_F(DiskCheckTest, AShareThatGaveNoFiguresIsNotJudged) {
    // Hung has no volume, so its survey gives nothing, and Odd answers with sizes of -1.
    add("Hung", "mb<1", "/hung");
    add("Odd", "mb<1", "/odd");
    disks.volumes["/odd"] = {true, -1, -1};
    finalChecks();
    // Zero figures are written for Hung, but under "mb<1" they do not count as a low share.
    EXPECT_EQ(board.diskFigures(0), (DiskFigures{"Hung", "Hung.lan", 0, 0}));
    EXPECT_EQ(alerts.lowDiskNow, "");
    EXPECT_EQ(board.tileState(0), TileState::Unknown);
    EXPECT_EQ(board.tileState(1), TileState::Unknown);
}

} // namespace
} // namespace tally::test
