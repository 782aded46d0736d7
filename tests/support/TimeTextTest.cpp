#include "support/TimeText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tally::test {
namespace {

// The log file's times carry their offset from UTC, east positive, in
// hours and minutes (half and three-quarter hour zones included).
TEST(TimeTextTest, IsoDateTimeCarriesTheUtcOffset) {
    const std::vector<std::pair<int, std::string>> table = {
        {0, "2026-03-29T02:05:09+00:00"},      {7200, "2026-03-29T02:05:09+02:00"},
        {-12600, "2026-03-29T02:05:09-03:30"}, {20700, "2026-03-29T02:05:09+05:45"},
        {-36000, "2026-03-29T02:05:09-10:00"},
    };
    for (const auto& [offset, text] : table) {
        LocalTime time{2026, 3, 29, 2, 5, 9, 7, offset};
        EXPECT_EQ(isoDateTimeText(time), text) << offset;
    }
}

} // namespace
} // namespace tally::test
