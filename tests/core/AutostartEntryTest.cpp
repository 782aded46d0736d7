/*
 * Checks the autostart entry's path under a config directory, the quoting of a program path for
 * the Exec key, and the header and Exec line of a built entry.
 */
#include "core/AutostartEntry.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

TEST(AutostartEntryTest, EntryPathAndExecQuoting) {
    EXPECT_EQ(AutostartEntry::path("/home/ann/.config/"),
              "/home/ann/.config/autostart/example.greyheron.TallyLamp.desktop");
    // A space forces quotes; a dollar sign gets two backslashes in front, a backslash becomes
    // four, and a percent sign is doubled.
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/tallylamp", "/usr/bin/tallylamp"},
        {"/opt/Tally Lamp/tallylamp", "\"/opt/Tally Lamp/tallylamp\""},
        {"/opt/a$b/t", "\"/opt/a\\\\$b/t\""},
        {"/opt/a\\b/t", "\"/opt/a\\\\\\\\b/t\""},
        {"/opt/100%/t", "\"/opt/100%%/t\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(AutostartEntry::execQuoted(c.path), c.exec);
    }
    const std::string entry = AutostartEntry::contents("/usr/bin/tallylamp");
    EXPECT_EQ(entry.rfind("[Desktop Entry]\nType=Application\n", 0), 0u) << entry;
    EXPECT_NE(entry.find("\nExec=/usr/bin/tallylamp\n"), std::string::npos) << entry;
}

} // namespace
} // namespace tally
