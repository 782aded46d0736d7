/*
 * Checks the Linux system clock against calendar arithmetic done with std::chrono. Each zone test
 * sets TZ to a fixed-offset POSIX zone and calls tzset. It then compares localNow field by field
 * with what expectedAt derives from the same UTC second. The fixture saves TZ in SetUp and
 * restores or unsets it in TearDown, so the zone never leaks into later tests. A second test
 * checks that monotonicMs never goes backwards and counts in milliseconds across a sleep.
 */
#include "platform/linux/SystemClock.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace tally {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Puts every field on one line, so a single failed EXPECT_EQ on these strings prints all the
// differing fields at once.
std::string describe(const LocalTime& time) {
    std::ostringstream text;
    text << time.year << '-' << time.month << '-' << time.day << ' ' << time.hour << ':'
         << time.minute << ':' << time.second << " weekday " << time.isoWeekday << " offset "
         << time.utcOffsetSeconds;
    return text.str();
}

// The local time worked out with calendar arithmetic alone.
LocalTime expectedAt(sys_seconds utc, minutes offset) {
    // Shifts the UTC instant by the offset and splits it: floor<days> gives the date and the
    // remainder the time of day. Example: 23:00 UTC with +5h30 becomes 04:30 on the next day.
    // floor, unlike a plain cast, also rounds down correctly when a negative offset such as -10h
    // crosses back over midnight.
    const auto local = utc + offset;
    const auto day = floor<days>(local);
    const year_month_day date(day);
    const hh_mm_ss time(local - day);
    LocalTime expected;
    expected.year = static_cast<int>(date.year());
    expected.month = static_cast<int>(static_cast<unsigned>(date.month()));
    expected.day = static_cast<int>(static_cast<unsigned>(date.day()));
    expected.hour = static_cast<int>(time.hours().count());
    expected.minute = static_cast<int>(time.minutes().count());
    expected.second = static_cast<int>(time.seconds().count());
    // iso_encoding numbers Monday as 1 through Sunday as 7.
    expected.isoWeekday = static_cast<int>(weekday(day).iso_encoding());
    // Stored in seconds, so +5h30 becomes 19800 and -10h becomes -36000.
    expected.utcOffsetSeconds = static_cast<int>(duration_cast<seconds>(offset).count());
    return expected;
}

// Sets fixed-offset time zones and restores the original one afterwards.
class SystemClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // getenv returns null when TZ is unset, and savedZone then stays empty. TearDown can then
        // unset TZ instead of setting it to an empty string.
        if (const char* zone = std::getenv("TZ"))
            savedZone = zone;
    }
    // tzset after every TZ change makes the C library reread the zone before the next conversion.
    void TearDown() override {
        if (savedZone)
            ::setenv("TZ", savedZone->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    // Retries when the second changes during the call, so the expected value
    // is unambiguous.
    void expectLocalNow(minutes offset) const {
        // Reads the second before and after localNow. When both readings agree, localNow must have
        // seen that same second, so the expected value is built from `before`. Only five attempts
        // in a row that all straddle a second boundary would reach FAIL.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const auto before = floor<seconds>(system_clock::now());
            const LocalTime actual = clock.localNow();
            if (floor<seconds>(system_clock::now()) == before) {
                EXPECT_EQ(describe(actual), describe(expectedAt(before, offset)));
                return;
            }
        }
        FAIL() << "the second kept changing during the call";
    }

    std::optional<std::string> savedZone;
    SystemClock clock;
};

// EAST-5:30 lies east, so its expected offset is +5h30 (19800 seconds). WEST10 is ten hours west,
// giving -10h.
TEST_F(SystemClockTest, LocalNowFollowsTheTimeZone) {
    // POSIX zone offsets count west of Greenwich as positive.
    const struct {
        const char* zone;
        minutes offset;
    } cases[] = {
        {"UTC0", 0min},
        {"EAST-5:30", 5h + 30min},
        {"WEST10", -10h},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.zone);
        ::setenv("TZ", testCase.zone, 1);
        ::tzset();
        expectLocalNow(testCase.offset);
    }
}

TEST_F(SystemClockTest, MonotonicMsCountsMillisecondsForward) {
    const std::uint64_t start = clock.monotonicMs();
    std::uint64_t previous = start;
    // A thousand back-to-back readings must never decrease. ASSERT stops at the first drop instead
    // of reporting a thousand failures.
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t next = clock.monotonicMs();
        ASSERT_GE(next, previous);
        previous = next;
    }
    std::this_thread::sleep_for(50ms);
    const std::uint64_t elapsed = clock.monotonicMs() - start;
    // The sleep lasts at least 50 ms, so a millisecond counter grows by 50 or more. The 10 s upper
    // bound catches a microsecond counter, which would show about 50000.
    EXPECT_GE(elapsed, 50u);
    EXPECT_LT(elapsed, 10'000u); // a finer unit would count far more
}

} // namespace
} // namespace tally
