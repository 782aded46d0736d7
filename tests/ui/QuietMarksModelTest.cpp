/*
 * Tests the models behind a tile's quiet marks. QuietTip turns Facts into tooltip lines and menu
 * commands, and factsOf gathers those facts for one device from a QuietCycle, the AlertState, the
 * maintenance windows in the settings and the current time. MaintenanceChoice gives each offered
 * maintenance period its caption and end. TileMarkLook gives each TileMark its dimming and badge
 * and places the badge in the tile's corner. All times are reckoned from the fixed kNow.
 */
#include "alerts/QuietDevices.h"
#include "core/AlertState.h"
#include "core/MaintenanceWindow.h"
#include "core/Settings.h"
#include "ui/models/MaintenanceChoice.h"
#include "ui/models/QuietTip.h"
#include "ui/models/TileMarkLook.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

using Command = QuietTip::Command;
using Period = MaintenanceChoice::Period;

// Monday 2026-12-14 23:30.
const LocalTime kNow{2026, 12, 14, 23, 30, 0, 1, 3600};

// Maps the tip's commands to their menu captions so the menu compares as text.
std::vector<std::string> captionsOf(const QuietTip& tip) {
    std::vector<std::string> captions;
    for (const Command& command : tip.commands())
        captions.emplace_back(QuietTip::caption(command));
    return captions;
}

TEST(QuietTipTest, LinesAndMenuForEachState) {
    const std::vector<std::string> periods = {"Maintenance for 1 h", "Maintenance for 4 h",
                                              "Maintenance until tomorrow 08:00"};
    const auto withAcknowledge = [&] {
        std::vector<std::string> all = {"Acknowledge"};
        all.insert(all.end(), periods.begin(), periods.end());
        return all;
    }();
    const LocalTime noon{2026, 12, 15, 12, 0, 0, 2, 3600};
    struct TipCase {
        const char* what;
        QuietTip::Facts facts;
        std::vector<std::string> lines;
        std::vector<std::string> menu;
    };
    // The menu always offers the three periods, preceded by Acknowledge only for a failing device
    // not yet acknowledged. Lines appear in the order unreachable, maintenance, acknowledged.
    const TipCase cases[] = {
        {"answering", {}, {}, periods},
        {"failing and alerting", {.failing = true}, {}, withAcknowledge},
        {"behind a failed device",
         {.unreachableThrough = "Switch", .failing = true},
         {"unreachable through Switch"},
         withAcknowledge},
        {"answering in maintenance",
         {.maintenanceUntil = noon},
         {"maintenance until 2026-12-15 12:00"},
         periods},
        {"acknowledged",
         {.acknowledgedAt = "2026-12-14 09:05", .failing = true},
         {"acknowledged at 2026-12-14 09:05"},
         periods},
        {"all at once",
         {"Switch", noon, "2026-12-14 09:05", true},
         {"unreachable through Switch", "maintenance until 2026-12-15 12:00",
          "acknowledged at 2026-12-14 09:05"},
         periods},
    };
    for (const TipCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QuietTip tip(c.facts);
        EXPECT_EQ(tip.lines(), c.lines);
        EXPECT_EQ(captionsOf(tip), c.menu);
    }
}

TEST(QuietTipTest, FactsComeFromThePassTheAlertStateAndTheWindowsInForce) {
    QuietCycle quiet;
    quiet.unreachable = {{"Camera", "Switch"}};
    AlertState state;
    state.failing = {"Camera", "Switch", "Printer"};
    // Acknowledged since the last pass: not yet in its quiet devices.
    state.acknowledged = {{"Printer", "2026-12-14 23:10"}};
    Settings settings;
    std::string problem;
    for (const char* line : {"Camera,23:00-23:45(MTWTFSS)", "Printer,until 2026-12-14 23:00",
                             "Switch,until 2026-12-15 06:00"})
        settings.maintenance.push_back(*MaintenanceWindow::parse(line, problem));

    // Camera's daily window 23:00-23:45 covers 23:30, so it is in maintenance until 23:45, and the
    // pass lists it as unreachable through Switch.
    const QuietTip::Facts camera = QuietTip::factsOf("Camera", quiet, state, settings, kNow);
    EXPECT_EQ(camera.unreachableThrough, "Switch");
    ASSERT_TRUE(camera.maintenanceUntil);
    EXPECT_EQ(MaintenanceWindow::timeText(*camera.maintenanceUntil), "2026-12-14 23:45");
    EXPECT_TRUE(camera.failing);
    EXPECT_TRUE(camera.acknowledgedAt.empty());

    // Printer's one-off window ended at 23:00, before kNow. Its acknowledgement comes from the
    // alert state even though the pass does not list it.
    const QuietTip::Facts printer = QuietTip::factsOf("Printer", quiet, state, settings, kNow);
    EXPECT_TRUE(printer.unreachableThrough.empty());
    EXPECT_FALSE(printer.maintenanceUntil) << "a one-off that has ended";
    EXPECT_EQ(printer.acknowledgedAt, "2026-12-14 23:10");
    // Because it is acknowledged, the menu starts with a maintenance period instead of
    // Acknowledge.
    EXPECT_EQ(QuietTip(printer).commands().front(), (Command{Command::Kind::Maintenance}));

    // A device neither failing nor in any window has no lines.
    const QuietTip::Facts answering = QuietTip::factsOf("Router", quiet, state, settings, kNow);
    EXPECT_FALSE(answering.failing);
    EXPECT_TRUE(QuietTip(answering).lines().empty());
}

// From 23:30, one hour and four hours both cross midnight into the 15th, and "until tomorrow" ends
// at 08:00 on the next day.
TEST(MaintenanceChoiceTest, EachPeriodEndsWhereItsCaptionSays) {
    const struct {
        Period period;
        const char* caption;
        const char* end;
    } cases[] = {
        {Period::OneHour, "Maintenance for 1 h", "2026-12-15 00:30"},
        {Period::FourHours, "Maintenance for 4 h", "2026-12-15 03:30"},
        {Period::UntilTomorrow, "Maintenance until tomorrow 08:00", "2026-12-15 08:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_STREQ(MaintenanceChoice::caption(c.period), c.caption);
        EXPECT_EQ(MaintenanceWindow::timeText(MaintenanceChoice::endOf(c.period, kNow)), c.end);
    }
    // Just after midnight "tomorrow" is the next day still, not the same morning.
    const LocalTime early{2026, 12, 31, 0, 5, 0, 4, 3600};
    // From 00:05 on 31 December the end crosses into the next year.
    EXPECT_EQ(MaintenanceWindow::timeText(MaintenanceChoice::endOf(Period::UntilTomorrow, early)),
              "2027-01-01 08:00");
}

// Unreachable tiles are dimmed without a badge; maintenance shows a clock badge and
// acknowledgement a check badge.
TEST(TileMarkLookTest, EachMarkHasItsLookAndTheBadgeStaysInItsCorner) {
    using Badge = TileMarkLook::Badge;
    EXPECT_EQ(TileMarkLook::of(TileMark::None), (TileMarkLook::Look{false, Badge::None}));
    EXPECT_EQ(TileMarkLook::of(TileMark::Unreachable), (TileMarkLook::Look{true, Badge::None}));
    EXPECT_EQ(TileMarkLook::of(TileMark::Maintenance), (TileMarkLook::Look{false, Badge::Clock}));
    EXPECT_EQ(TileMarkLook::of(TileMark::Acknowledged), (TileMarkLook::Look{false, Badge::Check}));

    // The badge's side is 3/8 of the tile's shorter side, set one pixel in from the top-right
    // corner. For the 32 by 24 tile at y 12 that is 9, at x 32 - 9 - 1 = 22 and y 13. A 12-pixel
    // tile's 4.5 rises to the least size, 7, and a 6-pixel tile gets 4.
    const struct {
        PixelRect tile;
        PixelRect badge;
    } cases[] = {
        {{0, 12, 32, 24}, {22, 13, 9, 9}}, // 3/8 of 24
        {{10, 0, 24, 32}, {24, 1, 9, 9}},  // horizontal: the width is the shorter side
        {{0, 0, 64, 48}, {45, 1, 18, 18}}, // a larger skin
        {{0, 0, 12, 12}, {4, 1, 7, 7}},    // never below the least size
        {{0, 0, 6, 6}, {1, 1, 4, 4}},      // nor larger than the tile
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TileMarkLook::badgeRect(c.tile), c.badge) << c.tile.width << "x" << c.tile.height;
    }
}

} // namespace
} // namespace tally
