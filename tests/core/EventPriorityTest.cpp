#include "core/EventPriority.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

TEST(EventPriorityTest, FailuresWarningsAndTheRest) {
    struct Case {
        const char* message;
        int priority;
    };
    const Case cases[] = {
        {"DEVICE(S) OFF-LINE: Mail, Router.", EventPriority::kFailure},
        {"NOTIFICATION: Failed.", EventPriority::kFailure},
        {"PRINTING: Failed, no room.", EventPriority::kFailure},
        {"SETTINGS: Not saved, disk full.", EventPriority::kFailure},
        {"SETTINGS: Not read again, a.ini:3: bad.", EventPriority::kFailure},
        {"ERROR: Pinging is not allowed.", EventPriority::kFailure},
        {"REQUESTED REBOOT: Mail   RESULT:not reachable.", EventPriority::kFailure},
        {"LOW DISK: Mail.", EventPriority::kWarning},
        {"WARNING: Can not find INI file!.", EventPriority::kWarning},
        {"REQUESTED REBOOT: Mail   RESULT:OK.", EventPriority::kInformation},
        {"DEVICE(S) BACK ON-LINE: Mail.", EventPriority::kInformation},
        {"NOTIFICATION: Success.", EventPriority::kInformation},
        {"TALLYLAMP: Started.", EventPriority::kInformation},
        {"PRINTING: No printer, saved as /x.pdf.", EventPriority::kInformation},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EventPriority::of(c.message), c.priority) << c.message;
    EXPECT_EQ(EventPriority::prefixed("LOW DISK: Mail."), "<4>LOW DISK: Mail.");
}

} // namespace
} // namespace tally
