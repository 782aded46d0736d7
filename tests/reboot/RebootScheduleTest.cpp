/*
 * Drives the reboot schedule through the alert bench. The bench's recorder turns each helper run,
 * log line, events call, quiet-timer call, print and notification into a text entry. A device is
 * due when its sixth field is Yes and its seventh holds HH:MM plus seven day letters matching the
 * fake clock's minute and ISO weekday. Each due device produces a fixed sequence of five entries.
 * Further tests cover one clock reading per cycle, suspension and the quiet period blocking a
 * cycle, and the actions that run when the quiet period ends.
 */
#include "reboot/RebootSchedule.h"

#include "fakes/AlertBench.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tally {
namespace {

using test::AlertBench;
using testing::ElementsAre;
using testing::IsEmpty;
using Actions = std::vector<std::string>;

// ISO weekday numbers as the fake clock takes them, Monday being 1.
constexpr int kMonday = 1;
constexpr int kTuesday = 2;
constexpr int kThursday = 4;

// The five entries one due device produces, in order. First the helper with the name behind two
// backslashes, then the log line and events. Last the quiet timer stopped and started for 290000.
Actions restartOf(const std::string& name) {
    return {"run [/opt/tally/remote-restart] [-r] [-f] [-m] [\\\\" + name +
                "] [-c] [TallyLamp Restart Requested.]",
            "log SCHEDULED REBOOT: " + name + ".", "events", "quiet stop", "quiet start 290000"};
}

// Takes the first list by value, so appending leaves the caller's list untouched.
Actions concat(Actions a, const Actions& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct ScheduleCase {
    std::string name;
    std::vector<std::string> lines;
    int hour;
    int minute;
    int second;
    int weekday;
    Actions expected;
};

// Only the exact minute matches: 03:30:59 is due, 03:31:00 is not. Day letters are read by
// position with Monday first, so a T in fourth place means Thursday, never Tuesday. In the
// two-device case the gap line and Web's No are skipped, and Files (M-W-F--) is due on Monday.
// 3:30 is one character short and never matches.
const std::vector<ScheduleCase> kCases = {
    {"MondayAtTheMinute",
     {"Mail,mail,Yes,,,Yes,03:30(M------)"},
     3,
     30,
     59,
     kMonday,
     restartOf("Mail")},
    {"MondayAMinuteLate", {"Mail,mail,Yes,,,Yes,03:30(M------)"}, 3, 31, 0, kMonday, {}},
    {"NotOnTuesday", {"Mail,mail,Yes,,,Yes,03:30(M------)"}, 3, 30, 0, kTuesday, {}},
    {"ThursdayLetterNotTakenForTuesday",
     {"Mail,mail,Yes,,,Yes,03:30(---T---)"},
     3,
     30,
     0,
     kTuesday,
     {}},
    {"ThursdayLetterOnThursday",
     {"Mail,mail,Yes,,,Yes,03:30(---T---)"},
     3,
     30,
     0,
     kThursday,
     restartOf("Mail")},
    {"TwoDevicesDueInOneCycle",
     {"Mail,mail,Yes,,,Yes,03:30(MTWTFSS)", " , , , , ,,", "Web,web,Yes,,,No,03:30(MTWTFSS)",
      "Files,files,Yes,,,Yes,03:30(M-W-F--)"},
     3,
     30,
     0,
     kMonday,
     concat(restartOf("Mail"), restartOf("Files"))},
    {"ScheduleOfTheWrongLengthIsNone",
     {"Mail,mail,Yes,,,Yes,3:30(MTWTFSS)"},
     3,
     30,
     0,
     kMonday,
     {}},
};

class RebootScheduleTableTest : public testing::TestWithParam<ScheduleCase> {};

TEST_P(RebootScheduleTableTest, CommandsEveryDeviceDueNow) {
    AlertBench bench;
    for (const std::string& line : GetParam().lines)
        bench.devices.append(DeviceLine(line));
    bench.clock.setTime(GetParam().hour, GetParam().minute, GetParam().second, GetParam().weekday);
    bench.reboots.runRebootSchedule();
    EXPECT_EQ(bench.recorder.calls, GetParam().expected);
    // The quiet period runs exactly when at least one device was restarted.
    EXPECT_EQ(bench.reboots.isQuietPeriodRunning(), !GetParam().expected.empty());
}

INSTANTIATE_TEST_SUITE_P(Schedules, RebootScheduleTableTest, testing::ValuesIn(kCases),
                         [](const auto& test) { return test.param.name; });

// Returns 03:30 on the first reading and 03:31 after it.
class MinuteTurningClock : public test::FakeClock {
public:
    // reads_ is mutable because localNow is const; every call after the first adds one minute.
    LocalTime localNow() const override {
        LocalTime time = now;
        time.minute += reads_++ > 0 ? 1 : 0;
        return time;
    }

private:
    mutable int reads_ = 0;
};

// Both devices are due at 03:30. Two run entries appear only if a single reading serves the whole
// cycle, since a second reading would give 03:31 and drop Files.
TEST(RebootScheduleTest, ReadsTheClockOnceForAllDevices) {
    AlertBench bench;
    MinuteTurningClock clock;
    clock.setTime(3, 30, 59, kMonday);
    bench.devices.append(DeviceLine("Mail,mail,Yes,,,Yes,03:30(MTWTFSS)"));
    bench.devices.append(DeviceLine("Files,files,Yes,,,Yes,03:30(MTWTFSS)"));
    // Built by hand, not taken from the bench, so that the schedule reads the minute-turning
    // clock; every other part is the bench's own.
    RebootSchedule schedule{{bench.devices,
                             bench.settings,
                             clock,
                             bench.recorder.programs,
                             bench.log,
                             bench.recorder.quietTimer,
                             bench.recorder.printer,
                             bench.recorder.notifier,
                             {},
                             bench.ownMachine}};
    schedule.setProgramFolder("/opt/tally/");
    schedule.runRebootSchedule();
    EXPECT_EQ(std::count_if(bench.recorder.calls.begin(), bench.recorder.calls.end(),
                            [](const std::string& call) { return call.starts_with("run "); }),
              2);
}

TEST(RebootScheduleTest, SuspendedAlarmsAndTheQuietPeriodSkipTheSchedule) {
    AlertBench bench;
    bench.devices.append(DeviceLine("Mail,mail,Yes,,,Yes,03:30(MTWTFSS)"));
    bench.clock.setTime(3, 30, 0, kMonday);

    bench.dispatcher.setAlarmsSuspended(true);
    // endCycle returns the entries recorded during one cycle; with alarms suspended, none are
    // recorded.
    EXPECT_THAT(bench.endCycle("", ""), IsEmpty());

    bench.dispatcher.setAlarmsSuspended(false);
    EXPECT_EQ(bench.endCycle("", ""), restartOf("Mail"));
    // A second cycle within the same minute falls into the quiet period.
    bench.clock.setTime(3, 30, 40, kMonday);
    // The first cycle started the quiet period, so the schedule is skipped even though 03:30 still
    // matches, and Mail is not restarted twice.
    EXPECT_THAT(bench.endCycle("", ""), IsEmpty());
}

struct AfterRebootCase {
    const char* name;
    bool print;
    bool run;
    bool email;
    Actions expected;
};

// Clearing the calls after restartQuietPeriod leaves only what endQuietPeriod itself does. It
// stops the timer, then prints, runs the configured file with its parameter, and e-mails. Each of
// those happens only when enabled, in that order.
TEST(RebootScheduleTest, QuietPeriodExpiryRunsTheEnabledAfterRebootActions) {
    // clang-format off
    const std::vector<AfterRebootCase> cases = {
        {"none enabled", false, false, false, {"quiet stop"}},
        {"print", true, false, false, {"quiet stop", "print"}},
        {"run", false, true, false, {"quiet stop", "run /usr/bin/notify-team rebooted"}},
        {"e-mail", false, false, true, {"quiet stop", "email"}},
        {"all", true, true, true, {"quiet stop", "print", "run /usr/bin/notify-team rebooted", "email"}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AlertBench bench;
        bench.settings.printAfterReboot = c.print;
        bench.settings.runAfterReboot = c.run;
        bench.settings.emailAfterReboot = c.email;
        bench.settings.runFile = "/usr/bin/notify-team";
        bench.settings.runFilePar = "rebooted";
        bench.reboots.restartQuietPeriod();
        bench.recorder.calls.clear();
        bench.reboots.endQuietPeriod();
        EXPECT_EQ(bench.recorder.calls, c.expected);
        EXPECT_FALSE(bench.reboots.isQuietPeriodRunning());
    }
}

} // namespace
} // namespace tally
