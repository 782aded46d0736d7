// What the history keeps of a finished cycle: each device's verdict as its
// tile shows it, a failed device behind a failed one as unreachable.
#include "app/HistoryRecorder.h"

#include "fakes/DeviceListOf.h"
#include "fakes/FakeTileBoard.h"
#include "monitor/LatencyHistory.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

TEST(HistoryRecorderRecords, TileStateAndMarkGiveTheVerdict) {
    struct Case {
        TileState state;
        TileMark mark;
        Verdict verdict;
        std::string reason;
    };
    const Case cases[] = {
        {TileState::OK, TileMark::None, Verdict::Up, ""},
        {TileState::Low, TileMark::None, Verdict::Up, ""},
        {TileState::Dead, TileMark::None, Verdict::Failed, "time-out"},
        {TileState::Dead, TileMark::Unreachable, Verdict::Unreachable, "time-out"},
        // In maintenance or acknowledged, a failure is still its own.
        {TileState::Dead, TileMark::Maintenance, Verdict::Failed, "time-out"},
        {TileState::Dead, TileMark::Acknowledged, Verdict::Failed, "time-out"},
        // A mark left from before says nothing of a device that answered.
        {TileState::OK, TileMark::Unreachable, Verdict::Up, ""},
        {TileState::Unknown, TileMark::Unreachable, Verdict::NotAttempted, ""},
    };
    const DeviceList devices = test::deviceListOf({"NAS,198.18.0.2,Yes,None, ,No,"});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(verdictName(c.verdict)) + " " +
                     std::to_string(static_cast<int>(c.mark)));
        test::FakeTileBoard board;
        board.states[0] = c.state;
        board.marks[0] = c.mark;
        LatencyHistory latency;
        const bool answered = c.state == TileState::OK || c.state == TileState::Low;
        latency.record(
            "198.18.0.2",
            {2, answered ? std::vector<std::uint32_t>{400, 500} : std::vector<std::uint32_t>{}},
            answered ? "" : "time-out");
        const auto records = HistoryRecorder::recordsOf(devices, board, latency, 30, 1000);
        ASSERT_EQ(records.size(), 1U);
        EXPECT_EQ(records[0].verdict, c.verdict);
        EXPECT_EQ(records[0].reason, c.reason);
    }
}

} // namespace
} // namespace tally
