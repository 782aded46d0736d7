#include "core/MaintenanceWindow.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

// 2026-12-14 is a Monday.
LocalTime at(int day, int hour, int minute) {
    LocalTime time{.year = 2026, .month = 12, .day = day, .hour = hour, .minute = minute};
    time.isoWeekday = (day - 14 + 7 * 5) % 7 + 1;
    return time;
}

struct WindowCase {
    std::string name;
    std::string line;
    LocalTime now;
    std::string endsAt; // empty: not in force
};

const std::vector<WindowCase> kWindowCases = {
    {"InsideOnItsDay", "S,02:00-03:30(M-W-F--)", at(14, 2, 0), "2026-12-14 03:30"},
    {"EndIsNotInside", "S,02:00-03:30(M-W-F--)", at(14, 3, 30), ""},
    {"BeforeTheStart", "S,02:00-03:30(M-W-F--)", at(14, 1, 59), ""},
    {"DayWithoutItsLetter", "S,02:00-03:30(M-W-F--)", at(15, 2, 30), ""},
    {"WednesdayLetter", "S,02:00-03:30(M-W-F--)", at(16, 2, 30), "2026-12-16 03:30"},
    {"AcrossMidnightBeforeIt", "S,22:00-02:00(M------)", at(14, 23, 0), "2026-12-15 02:00"},
    {"AcrossMidnightAfterIt", "S,22:00-02:00(M------)", at(15, 1, 0), "2026-12-15 02:00"},
    {"AcrossMidnightNextNight", "S,22:00-02:00(M------)", at(15, 23, 0), ""},
    {"SundayNightIntoMonday", "S,23:00-01:00(------S)", at(14, 0, 30), "2026-12-14 01:00"},
    {"AcrossTheYearEnd", "S,23:00-01:00(---T---)", at(31, 23, 30), "2027-01-01 01:00"},
    {"WholeDay", "S,06:00-06:00(M------)", at(15, 5, 0), "2026-12-15 06:00"},
    {"OneOffBeforeItsEnd", "S,until 2026-12-15 08:00", at(14, 10, 0), "2026-12-15 08:00"},
    {"OneOffAtItsEnd", "S,until 2026-12-15 08:00", at(15, 8, 0), ""},
};

class MaintenanceWindowTest : public testing::TestWithParam<WindowCase> {};

TEST_P(MaintenanceWindowTest, IsInForceUntilItsEnd) {
    std::string problem;
    const auto window = MaintenanceWindow::parse(GetParam().line, problem);
    ASSERT_TRUE(window) << problem;
    EXPECT_EQ("S," + window->text().substr(2), GetParam().line);
    const auto end = window->endIfActive(GetParam().now);
    EXPECT_EQ(end ? MaintenanceWindow::timeText(*end) : "", GetParam().endsAt);
}

INSTANTIATE_TEST_SUITE_P(Windows, MaintenanceWindowTest, testing::ValuesIn(kWindowCases),
                         [](const auto& test) { return test.param.name; });

TEST(MaintenanceWindowLineTest, RefusesWhatIsNotAWindow) {
    for (const std::string value :
         {"S", ",02:00-03:00(MTWTFSS)", "S,2:00-3:00(MTWTFSS)", "S,24:00-03:00(MTWTFSS)",
          "S,02:00-03:60(MTWTFSS)", "S,02:00-03:00(MTWTFS)", "S,02:00-03:00(XTWTFSS)",
          "S,02:00-03:00(TMWTFSS)", "S,02:00-03:00 MTWTFSS", "S,until 2026-02-30 08:00",
          "S,until 2026-12-15 8:00", "S,until tomorrow", "S\r1,02:00-03:00(MTWTFSS)"}) {
        std::string problem;
        EXPECT_FALSE(MaintenanceWindow::parse(value, problem)) << value;
        EXPECT_NE(problem.find("Maintenance needs"), std::string::npos) << value;
    }
}

TEST(MaintenanceWindowLineTest, LaterOfTwoWindowsInForceWinsAndOneOffMomentsRollOver) {
    std::string problem;
    const std::vector<MaintenanceWindow> windows = {
        *MaintenanceWindow::parse("S,02:00-03:00(MTWTFSS)", problem),
        *MaintenanceWindow::parse("S,until 2026-12-14 04:00", problem),
        *MaintenanceWindow::parse("T,until 2026-12-14 09:00", problem)};
    const auto end = MaintenanceWindow::activeUntil(windows, "S", at(14, 2, 30));
    ASSERT_TRUE(end);
    EXPECT_EQ(MaintenanceWindow::timeText(*end), "2026-12-14 04:00");
    EXPECT_FALSE(MaintenanceWindow::activeUntil(windows, "S", at(14, 4, 0)));

    EXPECT_EQ(MaintenanceWindow::timeText(MaintenanceWindow::minutesAfter(at(31, 23, 30), 60)),
              "2027-01-01 00:30");
    EXPECT_EQ(MaintenanceWindow::timeText(MaintenanceWindow::tomorrowAt(at(31, 23, 30), 8, 0)),
              "2027-01-01 08:00");
    EXPECT_EQ(MaintenanceWindow::oneOffUntil("S", at(14, 5, 0)).text(), "S,until 2026-12-14 05:00");
}

} // namespace
} // namespace tally
