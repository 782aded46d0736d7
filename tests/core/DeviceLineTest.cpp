/*
 * Exercises DeviceLine, a comma-separated device record of seven fields: name, host, alarm flag,
 * space check, path, reboot flag and reboot times. The tests cover field lookup, the exact-Yes
 * flags, the gap placeholder line, which lines are checkable, building a line from fields, the
 * disk-space thresholds, and whether a reboot is due at a given local time.
 */
#include "core/DeviceLine.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

const DeviceLine
    kMailServer("MAILSRV,192.168.1.20,Yes,mb<500,\\\\MAILSRV\\data,Yes,03:30(M-W-F--)");

TEST(DeviceLineTest, FieldsOfAFullLine) {
    EXPECT_EQ(kMailServer.name(), "MAILSRV");
    EXPECT_EQ(kMailServer.host(), "192.168.1.20");
    EXPECT_TRUE(kMailServer.alarmed());
    EXPECT_EQ(kMailServer.spaceCheck(), "mb<500");
    EXPECT_EQ(kMailServer.path(), "\\\\MAILSRV\\data");
    EXPECT_TRUE(kMailServer.rebootable());
    EXPECT_EQ(kMailServer.rebootTimes(), "03:30(M-W-F--)");
}

// An index beyond the last comma yields the last field, for every index from 1 to 7, while an
// empty field between two commas stays empty.
TEST(DeviceLineTest, FieldPastTheLastSeparatorIsTheLastField) {
    const DeviceLine twoFields("name,host");
    for (int k = 1; k < 8; ++k)
        EXPECT_EQ(twoFields.field(k), "host") << k;
    EXPECT_EQ(DeviceLine("name,,x").field(1), "");
}

// Lowercase, uppercase, abbreviated and padded forms all read as false; no trimming or case
// folding happens.
TEST(DeviceLineTest, FlagsAreTrueOnlyForExactYes) {
    for (const char* text : {"a,b,yes,,,YES,", "a,b,Y,,,1,", "a,b, Yes,,,Yes ,"}) {
        const DeviceLine line(text);
        EXPECT_FALSE(line.alarmed()) << text;
        EXPECT_FALSE(line.rebootable()) << text;
    }
}

// The gap is a spacer line of blank fields: never checkable and never due for a reboot. A line
// that merely starts with blank fields is not a gap.
TEST(DeviceLineTest, GapLine) {
    const DeviceLine gap = DeviceLine::gap();
    EXPECT_EQ(gap.text(), " , , , , ,,");
    EXPECT_TRUE(gap.isGap());
    EXPECT_FALSE(gap.isCheckable());
    EXPECT_EQ(gap.name(), " ");
    EXPECT_EQ(gap.host(), " ");
    EXPECT_FALSE(gap.rebootable());
    EXPECT_EQ(gap.rebootTimes(), "");
    EXPECT_FALSE(gap.rebootDue(LocalTime{}));
    EXPECT_FALSE(DeviceLine(" , ,x").isGap());
    EXPECT_FALSE(kMailServer.isGap());
}

// A two-character host is not enough; a one-field line reads its only field as the host, so a long
// enough name makes it checkable.
TEST(DeviceLineTest, CheckableNeedsAHostOfThreeCharacters) {
    EXPECT_FALSE(DeviceLine("pc,ab,No,None,,No,").isCheckable());
    EXPECT_TRUE(DeviceLine("pc,abc,No,None,,No,").isCheckable());
    EXPECT_FALSE(DeviceLine("pc").isCheckable()); // the host falls back to the name field "pc"
    EXPECT_TRUE(DeviceLine("printer").isCheckable());
}

TEST(DeviceLineTest, EncodeJoinsTheSevenFields) {
    const DeviceLine line = DeviceLine::encode("MAILSRV", "192.168.1.20", true, "mb<500",
                                               "\\\\MAILSRV\\data", true, "03:30(M-W-F--)");
    EXPECT_EQ(line, kMailServer);
    EXPECT_EQ(DeviceLine::encode("a", "b", false, "None", "", false, "").text(),
              "a,b,No,None,,No,");
}

struct ThresholdCase {
    const char* spaceCheck;
    std::optional<int> percent;
    std::optional<std::int64_t> megabytes;
};

// Only the lowercase prefixes %> and mb< are read, and only digits may follow. A fixed number of
// characters after the prefix is taken, so %>1234567 gives 12345.
TEST(DeviceLineTest, SpaceCheckThresholds) {
    const ThresholdCase cases[] = {
        {"%>90", 90, std::nullopt},
        {"%>0", 0, std::nullopt},
        {"%>1234567", 12345, std::nullopt}, // five characters after the prefix
        {"mb<2048", std::nullopt, 2048},
        {"mb<99999999999", std::nullopt, 9999999999}, // ten characters after the prefix
        {"None", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"%>", std::nullopt, std::nullopt},
        {"%>9x", std::nullopt, std::nullopt},
        {"MB<500", std::nullopt, std::nullopt},
        {"gb<2", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spaceCheck);
        const DeviceLine line(std::string("pc,host,No,") + c.spaceCheck + ",/srv,No,");
        EXPECT_EQ(line.percentThreshold(), c.percent);
        EXPECT_EQ(line.megabyteThreshold(), c.megabytes);
    }
}

LocalTime at(int hour, int minute, int isoWeekday) {
    LocalTime time;
    time.hour = hour;
    time.minute = minute;
    time.isoWeekday = isoWeekday;
    return time;
}

struct RebootCase {
    const char* line;
    LocalTime now;
    bool due;
    const char* why;
};

// A reboot is due only on a rebootable line whose times field has the exact length of
// 03:30(MTWTFSS), with matching hour and minute. The slot at the ISO weekday, counting Monday as
// first, must hold a letter rather than a dash, and a field one character shorter or longer never
// matches.
TEST(DeviceLineTest, RebootDue) {
    constexpr int monday = 1, tuesday = 2, wednesday = 3, sunday = 7;
    const RebootCase cases[] = {
        {"s,h,No,,,Yes,03:30(M-W-F--)", at(3, 30, monday), true, "Monday set"},
        {"s,h,No,,,Yes,03:30(M-W-F--)", at(3, 30, tuesday), false, "Tuesday not set"},
        {"s,h,No,,,Yes,03:30(M-W-F--)", at(3, 31, monday), false, "other minute"},
        {"s,h,No,,,Yes,03:30(M-W-F--)", at(15, 30, wednesday), false, "other hour"},
        {"s,h,No,,,Yes,03:30(---T---)", at(3, 30, tuesday), false, "Thursday letter on Tuesday"},
        {"s,h,No,,,Yes,03:30(-T-----)", at(3, 30, tuesday), true, "Tuesday letter"},
        {"s,h,No,,,Yes,23:05(------S)", at(23, 5, sunday), true, "Sunday, last position"},
        {"s,h,No,,,No,03:30(MTWTFSS)", at(3, 30, monday), false, "not rebootable"},
        {"s,h,No,,,Yes,3:30(MTWTFSS)", at(3, 30, monday), false, "13 characters"},
        {"s,h,No,,,Yes,03:30(MTWTFSS) ", at(3, 30, monday), false, "15 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(DeviceLine(c.line).rebootDue(c.now), c.due);
    }
}

} // namespace
} // namespace tally
