#include "core/EventPriority.h"

#include "core/EventLog.h"
#include "fakes/FakeClock.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tally {
namespace {

// The priority a line is added with reaches whoever follows the log, whatever
// the text says; the journal reads it from the line's "<N>" prefix.
TEST(EventPriorityTest, ThePriorityTravelsWithTheLine) {
    test::FakeClock clock;
    EventLog log(clock);
    std::vector<std::string> seen;
    log.setLineAddedHandler([&](const std::string& line, int priority) {
        seen.push_back(EventPriority::prefixed(priority, line.substr(EventLog::kTimePrefixLength)));
    });
    log.addToLog("DEVICE(S) OFF-LINE: Mail", EventPriority::kFailure);
    log.addToLog("LOW DISK: Mail", EventPriority::kWarning);
    log.addToLog("ERROR: looks bad but is told as news");
    log.addToLog("NOTIFICATION: Success", EventPriority::kInformation);
    EXPECT_EQ(seen, (std::vector<std::string>{"<3>DEVICE(S) OFF-LINE: Mail.", "<4>LOW DISK: Mail.",
                                              "<6>ERROR: looks bad but is told as news.",
                                              "<6>NOTIFICATION: Success."}));
}

} // namespace
} // namespace tally
