/*
 * Tests of the check cycle, driven through CycleFixture. Each test fills the device list, scripts
 * the fake echo answers, calls cycle.startBatch() and then runs the shared hand-over queue until
 * the host has counted the expected number of finished cycles. Checkable devices go out twelve at
 * a time. The board's highlights record each batch as the range of list indices it spans, and the
 * host records, per cycle, the failed names, the failure messages and the cycle starts. Open
 * dialogs, held echoes, held disk answers and shut-down show which startBatch calls start,
 * continue, postpone or refuse a cycle.
 */
#include "fakes/CycleFixture.h"
#include "platform/IcmpStatus.h"

#include <algorithm>
#include <vector>

namespace tally::test {
namespace {

class CheckCycleTest : public CycleFixture {};

// One table row gives the list size, the indices that are gaps, the devices that never answer, the
// batch ranges expected on the board and the failed names the cycle should report.
struct BatchCase {
    const char* what;
    int entries;
    std::set<int> gaps;
    std::set<int> silent;
    std::vector<std::string> highlights;
    std::string failedNow;
};

TEST_F(CheckCycleTest, WalksTheCheckableDevicesInBatchesOfTwelve) {
    // Worked row: 15 entries with gaps at 0 and 5 leave 13 checkable devices. The first twelve are
    // 1 to 4 and 6 to 13, highlighted as "1-13", and device 14 goes alone as "14-14".
    const std::vector<BatchCase> cases = {
        {"twelve make one batch", 12, {}, {}, {"0-11"}, ""},
        {"thirteen make two, the second of one", 13, {}, {}, {"0-11", "12-12"}, ""},
        {"gaps are skipped", 3, {1}, {}, {"0-2"}, ""},
        {"second-batch failure names its own device", 13, {}, {12}, {"0-11", "12-12"}, "D12"},
        {"thirty make 12, 12 and 6", 30, {}, {3, 29}, {"0-11", "12-23", "24-29"}, "D3, D29"},
        {"gap-shifted batches", 15, {0, 5}, {14}, {"1-13", "14-14"}, "D14"},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share one fixture, so tile states, highlights and silent hosts left by the
        // previous row are cleared or restored before the next row runs.
        board.states.clear();
        fill(c.entries, c.gaps);
        // A script's last answer repeats, so a single time-out makes the device lose every echo it
        // is sent.
        for (int i : c.silent)
            fakeEchoes->answer(hostOf(i), {FakeEchoPoller::timedOut()});
        board.highlights.clear();
        // finishCycles takes the cycle total expected after this run, so it is given relative to
        // the count that earlier rows left.
        const int before = host.cycles();

        ASSERT_TRUE(cycle.startBatch());
        ASSERT_TRUE(finishCycles(before + 1));

        EXPECT_EQ(board.highlights, c.highlights);
        // Failed names are joined with ", " in list order, as in "D3, D29" for the thirty-entry
        // row.
        EXPECT_EQ(host.failedPerCycle.back(), c.failedNow);
        // Each failed device is also marked under its list index, together with its name.
        DeviceMarks failedDevices;
        for (int i : c.silent)
            failedDevices.mark(static_cast<std::size_t>(i), "D" + std::to_string(i));
        EXPECT_EQ(host.failedDevicesPerCycle.back(), failedDevices);
        for (int i = 0; i < c.entries; ++i) {
            // Gaps stay Unknown, silent devices turn Dead and every other device turns OK.
            const TileState expected = c.gaps.count(i) != 0     ? TileState::Unknown
                                       : c.silent.count(i) != 0 ? TileState::Dead
                                                                : TileState::OK;
            EXPECT_EQ(board.tileState(i), expected) << "device " << i;
        }
        // After the last batch the cycle rewinds to the first device, with nothing outstanding and
        // the board no longer framed as checking.
        EXPECT_EQ(cycle.batchPosition(), 0);
        EXPECT_EQ(cycle.batchOutstanding(), 0);
        EXPECT_FALSE(board.isChecking());
        // Sets the silent hosts back to answering, so they do not fail in the next row, which
        // reuses the same host names.
        for (int i : c.silent)
            fakeEchoes->answer(hostOf(i), {FakeEchoPoller::answered()});
    }
}

TEST_F(CheckCycleTest, EachDeviceIsPingedTwiceOnItsOwnChecker) {
    // Index 1 is a gap, so two checkers serve list entries 0 and 2. The third checker was never
    // given a host and keeps its default name.
    fill(3, {1});
    ASSERT_TRUE(cycle.startBatch());
    ASSERT_TRUE(finishCycles(1));
    std::vector<std::string> pinged = fakeEchoes->hostsPinged();
    // The order in which pings are recorded across checkers is not part of the test, so the list
    // is sorted. Each host gets its two echoes.
    std::sort(pinged.begin(), pinged.end());
    EXPECT_EQ(pinged, (std::vector<std::string>{"host0", "host0", "host2", "host2"}));
    EXPECT_EQ(cycle.checker(0).hostName(), "host0");
    EXPECT_EQ(cycle.checker(1).hostName(), "host2");
    EXPECT_EQ(cycle.checker(2).hostName(), "localhost");
}

TEST_F(CheckCycleTest, OneAnswerOutOfTwoCountsAsReachable) {
    fill(2);
    // host0 loses its first echo and answers its second, while host1 loses every echo.
    fakeEchoes->answer("host0", {FakeEchoPoller::timedOut(), FakeEchoPoller::answered()});
    fakeEchoes->answer("host1", {FakeEchoPoller::timedOut()});
    ASSERT_TRUE(cycle.startBatch());
    ASSERT_TRUE(finishCycles(1));
    EXPECT_EQ(board.tileState(0), TileState::OK);
    EXPECT_EQ(board.tileState(1), TileState::Dead);
    EXPECT_EQ(host.failedPerCycle, (std::vector<std::string>{"D1"}));
}

// Every check adds to its host's history; a device removed from the list
// takes its history with it at the end of the next cycle.
TEST_F(CheckCycleTest, EachCheckIsKeptInItsHostsHistory) {
    // host1 loses only its very first echo and host2 never answers. Two full cycles give each host
    // two checks.
    fill(3);
    fakeEchoes->answer("host1", {FakeEchoPoller::timedOut(), FakeEchoPoller::answered()});
    fakeEchoes->answer("host2", {FakeEchoPoller::timedOut()});
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(cycle.startBatch());
        ASSERT_TRUE(finishCycles(round));
    }
    const LatencyHistory& history = cycle.history();
    ASSERT_EQ(history.checksOf("host0").size(), 2u);
    // The fake's answered echo carries 3250 microseconds, so both echoes of host0's latest check
    // record that figure.
    EXPECT_EQ(history.checksOf("host0").back().roundTripsMicroseconds,
              (std::vector<std::uint32_t>{3250, 3250}));
    EXPECT_EQ(history.summaryOf("host1").echoesLost, 1); // the first echo only
    EXPECT_EQ(history.summaryOf("host2").lossPercent(), 100);

    // Replacing the list with a single entry keeps host0 and drops host1 and host2 from the
    // history once cycle three ends.
    fill(1);
    ASSERT_TRUE(cycle.startBatch());
    ASSERT_TRUE(finishCycles(3));
    EXPECT_EQ(history.checksOf("host0").size(), 3u);
    EXPECT_EQ(history.hostCount(), 1u);
}

// A failed device's reason is told when it fails and when the reason
// changes, not every cycle; it is kept for the host while it is failed.
TEST_F(CheckCycleTest, AFailureReasonIsToldOncePerChange) {
    // host0 answers throughout, so only host1's reason changes from row to row.
    fill(2);
    const struct {
        std::vector<FakeEchoPoller::Answer> host1;
        std::vector<std::string> told; // in this cycle
        std::string kept;
    } cycles[] = {
        {{FakeEchoPoller::timedOut()}, {"D1 (time-out)"}, "time-out"},
        {{FakeEchoPoller::timedOut()}, {}, "time-out"},
        {{{0, IcmpStatus::DestHostUnreachable}},
         {"D1 (unreachable (Destination host unreachable))"},
         "unreachable (Destination host unreachable)"},
        {{FakeEchoPoller::answered()}, {}, ""},
        {{FakeEchoPoller::timedOut()}, {"D1 (time-out)"}, "time-out"},
    };
    // The rows run as consecutive cycles. A time-out is told. The same time-out a cycle later is
    // not. A new unreachable reason is told. An answer clears the kept reason without telling
    // anything. A later time-out is told again.
    int round = 0;
    for (const auto& c : cycles) {
        SCOPED_TRACE(round);
        fakeEchoes->answer("host1", c.host1);
        // Cleared before each cycle, so each row sees only what its own cycle told.
        host.deviceFailures.clear();
        ASSERT_TRUE(cycle.startBatch());
        ASSERT_TRUE(finishCycles(++round));
        EXPECT_EQ(host.deviceFailures, c.told);
        EXPECT_EQ(cycle.history().failureReasonOf("host1"), c.kept);
        EXPECT_EQ(cycle.history().failureReasonOf("host0"), "");
    }
}

TEST_F(CheckCycleTest, BatchStartSetsTheIntervalAndRestartsTheTimer) {
    // The interval setting of 3 is expected to reach the timer as 30000, set after a stop and
    // before the restart.
    settings.interval = 3;
    fill(1);
    // Held echoes keep the batch out, so the state right after startBatch can be inspected before
    // any answer comes.
    fakeEchoes->hold();
    ASSERT_TRUE(cycle.startBatch());
    EXPECT_EQ(timer.calls,
              (std::vector<std::string>{"timer stop", "timer interval 30000", "timer start"}));
    EXPECT_TRUE(board.isChecking());
    EXPECT_FALSE(alerts.cycleHandled);
    EXPECT_EQ(host.skinInstalls, 1);
    EXPECT_EQ(host.eventPasses, 1);
    // One device means one checker with its check out.
    EXPECT_EQ(cycle.batchOutstanding(), 1);
    fakeEchoes->release();
    ASSERT_TRUE(finishCycles(1));
}

TEST_F(CheckCycleTest, NoNewCycleWhileABatchIsOut) {
    // Thirteen devices need two batches, and the first of them holds twelve checks out.
    fill(13);
    fakeEchoes->hold();
    ASSERT_TRUE(cycle.startBatch());
    // Timer expiry and "Check Now" alike, also from the event pass of a
    // batch start.
    host.duringEvents = [&] { EXPECT_FALSE(cycle.startBatch()); };
    EXPECT_FALSE(cycle.startBatch());
    // The refused calls left the first batch as it was.
    EXPECT_EQ(cycle.batchOutstanding(), 12);
    fakeEchoes->release();
    // Both batches finish as one cycle, although every nested startBatch was refused.
    ASSERT_TRUE(finishCycles(1));
    EXPECT_EQ(fakeEchoes->hostsPinged().size(), 26u); // every device exactly twice
    EXPECT_EQ(host.cycles(), 1);
    host.duringEvents = nullptr;
    // With the hook removed, a fresh cycle can start once the previous one has ended.
    EXPECT_TRUE(cycle.startBatch());
    ASSERT_TRUE(finishCycles(2));
}

TEST_F(CheckCycleTest, ABatchStartedWhileASkinMessageIsOpenIsNotRunTwice) {
    fill(3);
    fakeEchoes->hold();
    // The install's message box is open while the check timer expires.
    host.duringInstall = [&] {
        // Cleared first, so the nested startBatch does not fire this hook again.
        host.duringInstall = nullptr;
        // The nested call is accepted, yet the outer start must not send the batch a second time.
        EXPECT_TRUE(cycle.startBatch());
    };
    EXPECT_TRUE(cycle.startBatch());
    // Three devices give three checks out, so the batch went out once.
    EXPECT_EQ(cycle.batchOutstanding(), 3);
    fakeEchoes->release();
    ASSERT_TRUE(finishCycles(1));
    EXPECT_EQ(fakeEchoes->hostsPinged().size(), 6u); // each device twice, not four times
}

TEST_F(CheckCycleTest, AnOpenWindowPostponesTheCycle) {
    fill(2);
    // With a dialog open, startBatch still reports success and installs the skin, but it sends
    // nothing and leaves the timer alone.
    host.dialogVisible = true;
    EXPECT_TRUE(cycle.startBatch());
    EXPECT_EQ(host.skinInstalls, 1);
    EXPECT_TRUE(timer.calls.empty()); // timer left running
    EXPECT_FALSE(board.isChecking());
    EXPECT_TRUE(fakeEchoes->hostsPinged().empty());
    host.dialogVisible = false;
    EXPECT_TRUE(cycle.startBatch());
    ASSERT_TRUE(finishCycles(1));
}

TEST_F(CheckCycleTest, AWindowOpenedBetweenBatchesHoldsTheNextBatchUntilTheTimer) {
    fill(13);
    fakeEchoes->hold();
    ASSERT_TRUE(cycle.startBatch());
    // The dialog opens while the first batch is out, so once its answers are in, the second batch
    // waits.
    host.dialogVisible = true;
    fakeEchoes->release();
    // Runs the queue only until the first batch's answers are in, not until the cycle ends.
    ASSERT_TRUE(handOver->runUntil([&] { return cycle.batchOutstanding() == 0; }));
    EXPECT_EQ(cycle.batchPosition(), 12);
    // The cycle stays framed as checking, positioned at device 12.
    EXPECT_TRUE(board.isChecking());
    host.dialogVisible = false;
    EXPECT_TRUE(cycle.startBatch()); // the timer's next expiry goes on with device 12
    ASSERT_TRUE(finishCycles(1));
    EXPECT_EQ(board.highlights, (std::vector<std::string>{"0-11", "12-12"}));
    EXPECT_EQ(board.tileState(12), TileState::OK);
}

TEST_F(CheckCycleTest, ACycleStartIsToldOnceWhenItsFirstBatchGoesOut) {
    fill(13);
    host.dialogVisible = true;
    EXPECT_TRUE(cycle.startBatch()); // postponed: nothing started
    EXPECT_EQ(host.cycleStarts, 0);
    host.dialogVisible = false;
    fakeEchoes->hold();
    ASSERT_TRUE(cycle.startBatch());
    // Counted when the first batch actually leaves, not at the postponed call.
    EXPECT_EQ(host.cycleStarts, 1);
    host.dialogVisible = true;
    fakeEchoes->release();
    ASSERT_TRUE(handOver->runUntil([&] { return cycle.batchOutstanding() == 0; }));
    host.dialogVisible = false;
    EXPECT_TRUE(cycle.startBatch()); // the held second batch is the same cycle
    ASSERT_TRUE(finishCycles(1));
    // The second batch, released later, belongs to the same cycle and is not counted again.
    EXPECT_EQ(host.cycleStarts, 1);
    ASSERT_TRUE(cycle.startBatch());
    ASSERT_TRUE(finishCycles(2));
    EXPECT_EQ(host.cycleStarts, 2);
}

TEST_F(CheckCycleTest, AListThatShrankUnderAnUnfinishedCycleEndsIt) {
    fill(20);
    // host3 fails in the first batch of twenty devices, and the second batch then waits behind an
    // open dialog.
    fakeEchoes->answer("host3", {FakeEchoPoller::timedOut()});
    fakeEchoes->hold();
    ASSERT_TRUE(cycle.startBatch());
    host.dialogVisible = true;
    fakeEchoes->release();
    ASSERT_TRUE(handOver->runUntil([&] { return cycle.batchOutstanding() == 0; }));
    fill(5); // the list was replaced while the next batch waited
    host.dialogVisible = false;
    // The list now has five entries while the cycle stood at device 12. This call therefore ends
    // the cycle with the failures found so far instead of sending a batch.
    EXPECT_TRUE(cycle.startBatch());
    EXPECT_EQ(host.failedPerCycle, (std::vector<std::string>{"D3"}));
    EXPECT_FALSE(board.isChecking());
    EXPECT_EQ(cycle.batchPosition(), 0);
    // The next cycle starts from the first device again.
    EXPECT_TRUE(cycle.startBatch());
    ASSERT_TRUE(finishCycles(2));
    EXPECT_EQ(board.highlights.back(), "0-4");
}

// The batch start's event pass comes with every check out: a wait run from
// it (a menu command, a reload) sees answers coming, never a batch that
// cannot go out until the pass returns.
TEST_F(CheckCycleTest, TheEventPassOfABatchStartComesWithItsChecksOut) {
    fill(3);
    fakeEchoes->hold();
    std::size_t pingedDuringPass = 0;
    bool underWayDuringPass = false;
    // Records, from inside the batch start's event pass, what had already been sent at that
    // moment.
    host.duringEvents = [&] {
        pingedDuringPass = fakeEchoes->hostsPinged().size();
        underWayDuringPass = cycle.batchUnderWay();
    };
    ASSERT_TRUE(cycle.startBatch());
    host.duringEvents = nullptr;
    EXPECT_GT(pingedDuringPass, 0u);
    // No echo was sent after the pass returned, so all of them were out before it ran.
    EXPECT_EQ(pingedDuringPass, fakeEchoes->hostsPinged().size());
    EXPECT_TRUE(underWayDuringPass);
    fakeEchoes->release();
    ASSERT_TRUE(finishCycles(1));
    EXPECT_FALSE(cycle.batchUnderWay());
}

TEST_F(CheckCycleTest, AListEmptiedDuringTheBatchStartPingsTheBatchAsItWas) {
    fill(3);
    // Clearing the list during the event pass does not shrink the batch already taken. All three
    // devices are pinged twice and device 2 still turns OK.
    host.duringEvents = [&] { devices.clear(); };
    ASSERT_TRUE(cycle.startBatch());
    host.duringEvents = nullptr;
    ASSERT_TRUE(finishCycles(1));
    EXPECT_EQ(fakeEchoes->hostsPinged().size(), 6u);
    EXPECT_EQ(board.tileState(2), TileState::OK);
}

TEST_F(CheckCycleTest, EntriesWithNothingCheckableEndTheCycleAtOnce) {
    // A gap and one entry that the cycle does not ping. The cycle ends inside startBatch, without
    // any hand-over.
    devices.append(DeviceLine::gap());
    devices.append(DeviceLine::encode("Short", "ab", false, "None", "", false, ""));
    alerts.cycleHandled = true;
    EXPECT_TRUE(cycle.startBatch());
    EXPECT_EQ(host.cycles(), 1); // the alert pass ran, with nothing failed
    EXPECT_EQ(host.failedPerCycle.front(), "");
    EXPECT_TRUE(board.highlights.empty());
    // Device 1's disk figures were written with zero sizes, which shows the disk check ran before
    // the cycle ended.
    EXPECT_EQ(board.diskFigures(1), (DiskFigures{"Short", "ab", 0, 0})); // the disk check ran too
    EXPECT_TRUE(fakeEchoes->hostsPinged().empty());
    // A second call runs another such cycle at once.
    EXPECT_TRUE(cycle.startBatch());
    EXPECT_EQ(host.cycles(), 2);
}

TEST_F(CheckCycleTest, AnEmptyListLeavesTheTimerStopped) {
    // With no devices, the timer is stopped and given its interval but not restarted, and no cycle
    // is counted.
    EXPECT_TRUE(cycle.startBatch());
    EXPECT_EQ(timer.calls, (std::vector<std::string>{"timer stop", "timer interval 60000"}));
    EXPECT_EQ(host.cycles(), 0);
    EXPECT_FALSE(board.isChecking());
}

TEST_F(CheckCycleTest, ABlankHostFailsWithoutPingingAnotherDevice) {
    devices.append(DeviceLine::encode("First", "host0", false, "None", "", false, ""));
    // Setting a blank name on a checker keeps its previous name. The blank entry must therefore
    // fail without being pinged under another device's name.
    devices.append(DeviceLine::encode("Blank", "   ", false, "None", "", false, ""));
    ASSERT_TRUE(cycle.startBatch());
    ASSERT_TRUE(finishCycles(1));
    EXPECT_EQ(board.tileState(1), TileState::Dead);
    EXPECT_EQ(host.failedPerCycle.front(), "Blank");
    // Only host0's two echoes went out.
    EXPECT_EQ(fakeEchoes->hostsPinged(), (std::vector<std::string>{"host0", "host0"}));
}

TEST_F(CheckCycleTest, PingingNotAllowedIsToldOnceAndRaisesNoFailures) {
    // Pinging is refused for every echo. Fourteen devices need two batches in each of the two
    // cycles, yet the refusal is told only once.
    fakeEchoes->setupFailure = "Unable to get ping handle: allow it";
    fill(14);
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(cycle.startBatch());
        ASSERT_TRUE(finishCycles(round));
    }
    // The not-allowed message comes through a hand-over, so the queue is drained before the
    // message is read.
    handOver->runPending();
    EXPECT_EQ(host.notAllowedMessages,
              (std::vector<std::string>{"Unable to get ping handle: allow it"}));
    EXPECT_EQ(host.failedPerCycle, (std::vector<std::string>{"", ""}));
    // Device 13, in the second batch, is left Unknown rather than Dead.
    EXPECT_EQ(board.tileState(13), TileState::Unknown);
}

// A ping that finds no socket or no look-up thread this time says nothing
// about its device: the tile is left unknown, no failure is raised, no "not
// allowed" box is shown, each cycle logs one line, and once resources are
// back the devices are checked again.
TEST_F(CheckCycleTest, PingsShortOfThreadsOrSocketsAreNotAttemptedAndLoggedOncePerCycle) {
    struct Case {
        const char* what;
        std::string shortage;
        std::string logged;
    };
    // Two devices with two echoes each give the four pings counted in each logged line.
    const std::vector<Case> cases = {
        {"no thread", "no thread to look up host0 on: Resource temporarily unavailable",
         "PING: 4 ping(s) of this cycle not attempted, no thread to look up host0 on: "
         "Resource temporarily unavailable"},
        {"no socket", "Unable to get ping handle (Too many open files)",
         "PING: 4 ping(s) of this cycle not attempted, Unable to get ping handle (Too many open "
         "files)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakeEchoes->setupFailure = c.shortage;
        fakeEchoes->shortOfResources = true;
        fill(2);
        host.failedPerCycle.clear();
        host.notAttemptedMessages.clear();
        // Reset for each case, so the second case's counts and tiles start from nothing.
        board.states.clear();
        for (int round = 1; round <= 2; ++round) {
            ASSERT_TRUE(cycle.startBatch());
            ASSERT_TRUE(finishCycles(round));
        }
        EXPECT_EQ(host.notAttemptedMessages, (std::vector<std::string>{c.logged, c.logged}));
        EXPECT_EQ(host.failedPerCycle, (std::vector<std::string>{"", ""}));
        EXPECT_TRUE(host.notAllowedMessages.empty());
        EXPECT_EQ(board.tileState(0), TileState::Unknown);
        EXPECT_EQ(board.tileState(1), TileState::Unknown);

        // Only the failure text is cleared. With it gone the pings go out again, and a cycle with
        // nothing skipped logs no further line.
        fakeEchoes->setupFailure.clear();
        ASSERT_TRUE(cycle.startBatch());
        ASSERT_TRUE(finishCycles(3));
        EXPECT_EQ(board.tileState(0), TileState::OK);
        EXPECT_EQ(board.tileState(1), TileState::OK);
        EXPECT_EQ(host.notAttemptedMessages.size(), 2u);
    }
}

TEST_F(CheckCycleTest, ResultsStillOutAtShutDownAreDropped) {
    fill(3);
    fakeEchoes->hold();
    ASSERT_TRUE(cycle.startBatch());
    // Shuts down while the echoes of all three devices are held.
    cycle.shutDown();
    fakeEchoes->release();
    // Lets the poller finish and drains what it handed over. None of it may reach the host or the
    // board.
    handOver->runUntil([&] { return fakeEchoes->outstanding() == 0; });
    handOver->runPending();
    EXPECT_EQ(host.cycles(), 0);
    EXPECT_EQ(board.tileState(0), TileState::Unknown);
}

// The disk figures come in while the user interface runs on: until they are
// applied the cycle is still ending (framed, no new batch), and the alert
// pass sees them; shut down meanwhile, the pass never runs.
TEST_F(CheckCycleTest, TheAlertPassWaitsForTheDiskFigures) {
    // The second run shuts the cycle down while the disk answers are held.
    for (const bool shutDownFirst : {false, true}) {
        devices.clear();
        devices.append(DeviceLine::encode("Disk", "host0", false, "mb<100", "/share", false, ""));
        // 1000 MB total with 10 MB free is under the "mb<100" threshold, so the device should end
        // as Low.
        disks.volumes["/share"] = {true, 1000LL * 1048576, 10LL * 1048576};
        disks.holdAnswers = true;
        const int cyclesBefore = host.cycles();
        ASSERT_TRUE(cycle.startBatch());
        // The pings are done but the disk survey is held, so the cycle is ending without having
        // ended.
        ASSERT_TRUE(handOver->runUntil([&] { return disks.heldSurveys() == 1; }));
        EXPECT_TRUE(board.isChecking());
        EXPECT_FALSE(cycle.startBatch()); // "Check Now" or a timer expiry meanwhile
        EXPECT_EQ(host.cycles(), cyclesBefore);
        if (shutDownFirst)
            cycle.shutDown();
        disks.answerHeld();
        // Shut down before the figures arrived, so no cycle is counted and the alert pass never
        // runs.
        if (shutDownFirst) {
            EXPECT_EQ(host.cycles(), cyclesBefore);
            continue;
        }
        ASSERT_EQ(host.cycles(), cyclesBefore + 1);
        EXPECT_EQ(host.lowDiskPerCycle.back(), "Disk");
        EXPECT_EQ(board.tileState(0), TileState::Low);
        EXPECT_FALSE(board.isChecking());
        // Lets answers flow at once again, so the next cycle can end normally.
        disks.holdAnswers = false;
        EXPECT_TRUE(cycle.startBatch());
        ASSERT_TRUE(finishCycles(cyclesBefore + 2));
    }
}

} // namespace
} // namespace tally::test
