/*
 * Checks how MonitorMetrics gathers one DeviceFigures per monitored device from the device list,
 * the tile board and the latency history. It also checks how those figures are written, together
 * with cycle timing, alert counts and build details, as text-format metrics. The fixture fills the
 * three sources in step by list index, so the tile, disk tip and checks of entry n describe device
 * line n. A last test hands the written text to promtool to see that awkward names still pass.
 */
#include "metrics/MonitorMetrics.h"

#include "alerts/AlertCounts.h"
#include "core/DeviceList.h"
#include "fakes/CommandOutput.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeTileBoard.h"
#include "fakes/TemporaryFolder.h"
#include "metrics/CycleTiming.h"
#include "monitor/LatencyHistory.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

// One device line with the tile it shows, the disk tip left for it and the checks to record in the
// history under its host.
struct Entry {
    std::string line;
    TileState tile;
    DiskFigures disk;
    std::vector<LatencyHistory::Check> checks;
};

struct MonitorMetricsTest : testing::Test {
    // The board is keyed by entry index, and lines that yield no figures still take an index, so
    // board.marks below counts them too.
    void load(const std::vector<Entry>& entries) {
        for (std::size_t index = 0; index < entries.size(); ++index) {
            const Entry& entry = entries[index];
            devices.append(DeviceLine(entry.line));
            board.states[static_cast<int>(index)] = entry.tile;
            board.disks[static_cast<int>(index)] = entry.disk;
            for (const auto& check : entry.checks)
                history.record(DeviceLine(entry.line).host(), check);
        }
    }

    DeviceList devices;
    test::FakeTileBoard board;
    LatencyHistory history;
    // Used by tests that need a CycleTiming without timing any cycle.
    test::FakeClock clock_;
};

// Builds the figures expected for one device; disk sizes default to none and the probe to icmp.
DeviceFigures figures(std::string name, std::string host, std::optional<bool> up,
                      std::optional<double> roundTrip, std::optional<double> loss,
                      std::optional<std::int64_t> free = {}, std::optional<std::int64_t> total = {},
                      std::string probe = "icmp") {
    DeviceFigures f;
    f.name = std::move(name);
    f.host = std::move(host);
    f.probe = std::move(probe);
    f.up = up;
    f.lastRoundTripSeconds = roundTrip;
    f.lossRatio = loss;
    f.diskFreeBytes = free;
    f.diskTotalBytes = total;
    return f;
}

TEST_F(MonitorMetricsTest, DeviceFiguresFollowTilesHistoryAndMeasuredShares) {
    // A check is the number of echoes sent and the round trips of those that answered, in
    // microseconds. Router's {400, 600} gives a last round trip of 600, that is 0.0006 s, and no
    // loss. Printer sent 4 echoes over two checks and got 1 answer, a loss ratio of 0.75.
    load({
        {"Router,10.0.0.1,Yes,,,No,",
         TileState::OK,
         DiskFigures{"Router", "10.0.0.1"},
         {{2, {400, 600}}}},
        {"Printer,10.0.0.2,Yes,,,No,",
         TileState::Dead,
         DiskFigures{"Printer", "10.0.0.2"},
         {{2, {1000}}, {2, {}}}},
        {" , , , , ,,", TileState::Space, DiskFigures{}, {}},
        // Low on disk: the last check says whether it answered.
        {"Mail,10.0.0.3,Yes,mb<100,/srv,No,",
         TileState::Low,
         DiskFigures{"Mail", "10.0.0.3", 1000, 50},
         {{2, {250, 250}}}},
        {"Lost,10.0.0.5,Yes,mb<100,/x,No,",
         TileState::Low,
         DiskFigures{"Lost", "10.0.0.5", 5000, 0},
         {{2, {}}}},
        // Not known yet; a share that could not be measured has no size.
        {"Web,10.0.0.4,Yes,,/www,No,",
         TileState::Unknown,
         DiskFigures{"Web", "10.0.0.4", 0, 0},
         {}},
        // The same series again, a line without a host, a tip left from
        // another line.
        {"Router,10.0.0.1,No,,,No,", TileState::Dead, DiskFigures{}, {}},
        {"Blank,,No,,,No,", TileState::Dead, DiskFigures{}, {}},
        {"Moved,10.0.0.6,Yes,,/y,No,",
         TileState::OK,
         DiskFigures{"Old", "10.0.0.9", 5, 1},
         {{1, {1500}}}},
        // Service addresses: one check each, the connect or answer time.
        {"Shop,https://shop.lan/health,Yes,,,No,", TileState::OK, DiskFigures{}, {{1, {30000}}}},
        {"Db,tcp://db.lan:5432,Yes,,,No,", TileState::Dead, DiskFigures{}, {{1, {}}}},
        // Behind a failed device: neither up nor down, unreachable; a mark
        // left on a device that answers says nothing.
        {"Cam,10.0.0.7,Yes,,,No,", TileState::Dead, DiskFigures{}, {{2, {}}}},
        {"Hub,10.0.0.8,Yes,,,No,", TileState::OK, DiskFigures{}, {{2, {700, 700}}}},
    });
    // Indices count every entry: 11 is Cam, which is dead, and 12 is Hub, which answers.
    board.marks[11] = TileMark::Unreachable;
    board.marks[12] = TileMark::Unreachable;
    // A dead tile with an unreachable mark gives no up value but sets unreachable; its two
    // unanswered echoes still count as a loss of 1.
    DeviceFigures cam = figures("Cam", "10.0.0.7", std::nullopt, std::nullopt, 1.0);
    cam.unreachable = true;
    // The space line, the second Router line and the hostless Blank line give no figures, so ten
    // come back from thirteen lines. DiskFigures lists total before free, so Mail has 50 free of
    // 1000, and Moved gets no sizes because its tip names another device and host. The probe
    // follows the host's scheme, https giving http, tcp giving tcp and a bare address icmp, and
    // Shop's 30000 gives 0.03 s.
    const std::vector<DeviceFigures> expected = {
        figures("Router", "10.0.0.1", true, 0.0006, 0.0),
        figures("Printer", "10.0.0.2", false, std::nullopt, 0.75),
        figures("Mail", "10.0.0.3", true, 0.00025, 0.0, 50, 1000),
        figures("Lost", "10.0.0.5", false, std::nullopt, 1.0, 0, 5000),
        figures("Web", "10.0.0.4", std::nullopt, std::nullopt, std::nullopt),
        figures("Moved", "10.0.0.6", true, 0.0015, 0.0),
        figures("Shop", "https://shop.lan/health", true, 0.03, 0.0, {}, {}, "http"),
        figures("Db", "tcp://db.lan:5432", false, std::nullopt, 1.0, {}, {}, "tcp"),
        cam,
        figures("Hub", "10.0.0.8", true, 0.0007, 0.0),
    };
    const auto actual = MonitorMetrics::devicesOf(devices, board, history);
    // ASSERT on the size first, so the loop cannot index past a shorter result.
    ASSERT_EQ(actual.size(), expected.size());
    // Compared one by one, so a mismatch names its device.
    for (std::size_t index = 0; index < expected.size(); ++index)
        EXPECT_EQ(actual[index], expected[index]) << expected[index].name;
}

TEST_F(MonitorMetricsTest, TextHoldsEveryFamilyWithItsSamples) {
    test::FakeClock clock;
    CycleTiming timing(clock);
    clock.ticks = 1000;
    timing.started();
    clock.ticks = 3500;
    // 3500 - 1000 ticks give the cycle duration of 2.5 s in the text, with one cycle completed.
    timing.completed();
    // Two message boxes and one email; every other alert kind still gets a sample of 0.
    AlertCounts alerts;
    alerts.add(AlertKind::MessageBox);
    alerts.add(AlertKind::MessageBox);
    alerts.add(AlertKind::EMail);
    std::vector<DeviceFigures> shown = {
        figures("Disk \"A\"", "10.0.0.1", true, 0.0004, 0.25, 10, 20),
        figures("Web", "10.0.0.4", std::nullopt, std::nullopt, std::nullopt),
        figures("Db", "tcp://db.lan:5432", false, std::nullopt, 1.0, {}, {}, "tcp"),
    };
    shown[2].failureReason = "connection refused";
    // Web's up value is unknown and it is unreachable, so it has an unreachable sample but none
    // for up, loss or round trip.
    shown[1].unreachable = true;
    // The history knows a day of "Db" only, and a month of "Disk A".
    shown[0].uptime24h = 0.9993;
    shown[0].uptime7d = 0.998;
    shown[0].uptime30d = 1.0;
    shown[2].uptime24h = 0.5;
    // Families come in a fixed order, each with its HELP and TYPE lines, and devices keep their
    // order within a family. Labels run device, host, probe, then reason or window, and a device
    // missing a figure simply has no sample there. Only Db, which failed, gets failure_info with
    // its reason, and uptime samples exist only for the windows that were set. The last argument
    // carries the version and the process start time.
    EXPECT_EQ(
        MonitorMetrics::text(shown, timing, alerts, {"2.22", 1700000000.5}),
        "# HELP tallylamp_device_up 1 when the device answered its last check, 0 when it did "
        "not; no sample while that is not known or the device is unreachable.\n"
        "# TYPE tallylamp_device_up gauge\n"
        "tallylamp_device_up{device=\"Disk \\\"A\\\"\",host=\"10.0.0.1\",probe=\"icmp\"} 1\n"
        "tallylamp_device_up{device=\"Db\",host=\"tcp://db.lan:5432\",probe=\"tcp\"} 0\n"
        "# HELP tallylamp_device_unreachable 1 while the device does not answer because a device "
        "it is reached through has failed; no sample otherwise.\n"
        "# TYPE tallylamp_device_unreachable gauge\n"
        "tallylamp_device_unreachable{device=\"Web\",host=\"10.0.0.4\",probe=\"icmp\"} 1\n"
        "# HELP tallylamp_device_round_trip_seconds Round trip of the last answered echo of the "
        "device's last check.\n"
        "# TYPE tallylamp_device_round_trip_seconds gauge\n"
        "tallylamp_device_round_trip_seconds{device=\"Disk "
        "\\\"A\\\"\",host=\"10.0.0.1\",probe=\"icmp\"} "
        "0.0004\n"
        "# HELP tallylamp_device_loss_ratio Share of the echoes lost over the device's last "
        "checks kept (up to 60).\n"
        "# TYPE tallylamp_device_loss_ratio gauge\n"
        "tallylamp_device_loss_ratio{device=\"Disk \\\"A\\\"\",host=\"10.0.0.1\",probe=\"icmp\"} "
        "0.25\n"
        "tallylamp_device_loss_ratio{device=\"Db\",host=\"tcp://db.lan:5432\",probe=\"tcp\"} 1\n"
        "# HELP tallylamp_device_disk_free_bytes Free bytes of the device's share at the last "
        "disk check.\n"
        "# TYPE tallylamp_device_disk_free_bytes gauge\n"
        "tallylamp_device_disk_free_bytes{device=\"Disk "
        "\\\"A\\\"\",host=\"10.0.0.1\",probe=\"icmp\"} 10\n"
        "# HELP tallylamp_device_disk_total_bytes Size in bytes of the device's share at the "
        "last disk check.\n"
        "# TYPE tallylamp_device_disk_total_bytes gauge\n"
        "tallylamp_device_disk_total_bytes{device=\"Disk "
        "\\\"A\\\"\",host=\"10.0.0.1\",probe=\"icmp\"} 20\n"
        "# HELP tallylamp_device_failure_info 1 while the device is failed, with why its last "
        "check failed.\n"
        "# TYPE tallylamp_device_failure_info gauge\n"
        "tallylamp_device_failure_info{device=\"Db\",host=\"tcp://db.lan:5432\",probe=\"tcp\","
        "reason=\"connection refused\"} 1\n"
        "# HELP tallylamp_device_uptime_ratio Share of the checked time the device answered, "
        "from the history, over the last 24 hours, 7 days or 30 days (window).\n"
        "# TYPE tallylamp_device_uptime_ratio gauge\n"
        "tallylamp_device_uptime_ratio{device=\"Disk \\\"A\\\"\",host=\"10.0.0.1\",probe=\"icmp\","
        "window=\"24h\"} 0.9993\n"
        "tallylamp_device_uptime_ratio{device=\"Disk \\\"A\\\"\",host=\"10.0.0.1\",probe=\"icmp\","
        "window=\"7d\"} 0.998\n"
        "tallylamp_device_uptime_ratio{device=\"Disk \\\"A\\\"\",host=\"10.0.0.1\",probe=\"icmp\","
        "window=\"30d\"} 1\n"
        "tallylamp_device_uptime_ratio{device=\"Db\",host=\"tcp://db.lan:5432\",probe=\"tcp\","
        "window=\"24h\"} 0.5\n"
        "# HELP tallylamp_cycle_duration_seconds Duration of the last check cycle's checks and "
        "disk check.\n"
        "# TYPE tallylamp_cycle_duration_seconds gauge\n"
        "tallylamp_cycle_duration_seconds 2.5\n"
        "# HELP tallylamp_cycles_completed_total Check cycles completed since the program "
        "started.\n"
        "# TYPE tallylamp_cycles_completed_total counter\n"
        "tallylamp_cycles_completed_total 1\n"
        "# HELP tallylamp_alerts_raised_total Alerts raised since the program started, by "
        "kind.\n"
        "# TYPE tallylamp_alerts_raised_total counter\n"
        "tallylamp_alerts_raised_total{kind=\"sound\"} 0\n"
        "tallylamp_alerts_raised_total{kind=\"print\"} 0\n"
        "tallylamp_alerts_raised_total{kind=\"program\"} 0\n"
        "tallylamp_alerts_raised_total{kind=\"sms\"} 0\n"
        "tallylamp_alerts_raised_total{kind=\"email\"} 1\n"
        "tallylamp_alerts_raised_total{kind=\"message_box\"} 2\n"
        "# HELP tallylamp_build_info 1, with the program's version.\n"
        "# TYPE tallylamp_build_info gauge\n"
        "tallylamp_build_info{version=\"2.22\"} 1\n"
        "# HELP process_start_time_seconds Start time of the process since 1970 in seconds.\n"
        "# TYPE process_start_time_seconds gauge\n"
        "process_start_time_seconds 1700000000.5\n");
}

// The scrapers' own format checker (promtool, Debian package prometheus)
// accepts awkward device names.
TEST_F(MonitorMetricsTest, AwkwardNamesPassTheFormatChecker) {
    // A backslash, quotes, braces, a hash and a Latin-1 byte in the names test the escaping and
    // the UTF-8 repair end to end.
    load({
        {"Back\\slash,10.0.0.1,Yes,,/s,No,",
         TileState::OK,
         DiskFigures{"Back\\slash", "10.0.0.1", 9, 3},
         {{2, {7}}}},
        {"Say \"hi\",10.0.0.2,Yes,,,No,", TileState::Dead, DiskFigures{}, {{2, {}}}},
        {"Ger\xE4t {x=1} # not a comment,10.0.0.3,Yes,,,No,",
         TileState::OK,
         DiskFigures{},
         {{2, {9, 9}}}},
    });
    // A fresh CycleTiming, with no cycle started or completed.
    CycleTiming timing(clock_);
    const std::string text =
        MonitorMetrics::text(MonitorMetrics::devicesOf(devices, board, history), timing, {});
    // The device's backslash is doubled in its label value.
    ASSERT_NE(text.find("device=\"Back\\\\slash\""), std::string::npos) << text;
    test::TemporaryFolder folder;
    folder.write("metrics.txt", text);
    // The shell prints accepted only when promtool exits successfully, and 2>&1 keeps promtool's
    // complaints in the output, so they appear in the failure message.
    const std::string verdict = test::commandOutput(
        "promtool check metrics < " + folder.pathOf("metrics.txt") + " 2>&1 && echo accepted");
    EXPECT_EQ(verdict, "accepted\n") << text;
}

} // namespace
} // namespace tally
