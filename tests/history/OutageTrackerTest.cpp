/*
 * Drives OutageTracker::observe with scripted verdicts for three devices and checks which
 * observations open or close an outage, and with what start and reason. Each observation yields
 * either no change or one Change that holds its kind and the outage record. A failure opens an
 * outage for a device and host, and an answer closes it. A second test seeds an open outage with
 * restoreOpen, as an earlier run would leave it, and checks that the first answer closes it.
 */
#include "history/OutageTracker.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

using Kind = OutageTracker::Change::Kind;

TEST(OutageTracker, ScriptedVerdictsOpenAndCloseOutages) {
    // One observation and the change it must cause; start and outageReason are read only when
    // change is set.
    struct Step {
        std::int64_t time;
        const char* device;
        Verdict verdict;
        const char* reason;
        // The change expected, if any: kind, start, reason.
        std::optional<Kind> change;
        std::int64_t start;
        const char* outageReason;
    };
    // Mail opens at 130 and closes at 220, so its closed outage lasts 90 seconds; web opens at 130
    // and stays open; mail opens again at 280; printer only reports unreachable and never opens
    // one.
    const Step steps[] = {
        {100, "mail", Verdict::Up, "", std::nullopt, 0, ""},
        {130, "mail", Verdict::Failed, "HTTP 502", Kind::Opened, 130, "HTTP 502"},
        {130, "web", Verdict::Failed, "timed out", Kind::Opened, 130, "timed out"},
        // Later failures keep the first reason; not attempted says nothing.
        {160, "mail", Verdict::Failed, "connection refused", std::nullopt, 0, ""},
        {190, "mail", Verdict::NotAttempted, "", std::nullopt, 0, ""},
        // Unreachable behind a failed device: neither closes nor opens one.
        {200, "mail", Verdict::Unreachable, "timed out", std::nullopt, 0, ""},
        {200, "printer", Verdict::Unreachable, "timed out", std::nullopt, 0, ""},
        {220, "mail", Verdict::Up, "", Kind::Closed, 130, "HTTP 502"},
        {250, "mail", Verdict::Up, "", std::nullopt, 0, ""},
        {280, "mail", Verdict::Failed, "timed out", Kind::Opened, 280, "timed out"},
    };
    OutageTracker tracker;
    for (const Step& step : steps) {
        // Names a failing step by its time and device, since several steps share a time.
        SCOPED_TRACE(std::to_string(step.time) + " " + step.device);
        const auto change = tracker.observe({.time = step.time,
                                             .device = step.device,
                                             .host = std::string(step.device) + ".lan",
                                             .verdict = step.verdict,
                                             .reason = step.reason,
                                             .sent = 0,
                                             .lost = 0,
                                             .roundTrips = std::nullopt,
                                             .intervalSeconds = 30});
        // ASSERT stops the test on a missing or unexpected change, so the dereferences below only
        // run when both sides agree.
        ASSERT_EQ(change.has_value(), step.change.has_value());
        if (!change)
            continue;
        EXPECT_EQ(change->kind, *step.change);
        EXPECT_EQ(change->outage.start, step.start);
        EXPECT_EQ(change->outage.reason, step.outageReason);
        if (change->kind == Kind::Closed) {
            // With argument 0, a closed outage's duration is its end minus its start: 220 - 130 =
            // 90 for mail.
            EXPECT_EQ(change->outage.durationSeconds(0), step.time - step.start);
        }
    }
    // Two stay open, web from 130 and mail from 280; the lookup takes device and host together.
    EXPECT_EQ(tracker.openCount(), 2U);
    EXPECT_EQ(tracker.openOutageOf("web", "web.lan")->start, 130);
}

TEST(OutageTracker, AnOutageLeftOpenByTheLastRunClosesOnTheFirstAnswer) {
    OutageTracker tracker;
    // Open since 50, with no end, as read back from an earlier run's history.
    tracker.restoreOpen({"nas", "nas.lan", 50, std::nullopt, "timed out"});
    const auto change = tracker.observe({.time = 900,
                                         .device = "nas",
                                         .host = "nas.lan",
                                         .verdict = Verdict::Up,
                                         .reason = "",
                                         .sent = 2,
                                         .lost = 0,
                                         .roundTrips = std::nullopt,
                                         .intervalSeconds = 30});
    ASSERT_TRUE(change.has_value());
    // The end is the time of the answer, 900, however long after the start, and the restored
    // reason is kept.
    EXPECT_EQ(change->outage, (OutageRecord{"nas", "nas.lan", 50, 900, "timed out"}));
    EXPECT_EQ(tracker.openCount(), 0U);
}

} // namespace
} // namespace tally
