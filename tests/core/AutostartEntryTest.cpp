#include "core/AutostartEntry.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

using Request = AutostartEntry::Request;

TEST(AutostartEntryTest, RequestOnTheCommandLine) {
    const struct {
        std::vector<std::string> arguments;
        Request expected;
    } cases[] = {
        {{}, Request::None},
        {{"-platform", "offscreen"}, Request::None},
        {{"--autostart", "on"}, Request::On},
        {{"--autostart", "off"}, Request::Off},
        {{"-platform", "xcb", "--autostart", "off"}, Request::Off},
        {{"--autostart"}, Request::Invalid},
        {{"--autostart", "ON"}, Request::Invalid},
        {{"--autostart", "yes"}, Request::Invalid},
    };
    for (const auto& c : cases) {
        std::string line = "tallylamp";
        for (const std::string& argument : c.arguments)
            line += " " + argument;
        SCOPED_TRACE(line);
        EXPECT_EQ(AutostartEntry::requested(c.arguments), c.expected);
    }
}

TEST(AutostartEntryTest, EntryPathAndExecQuoting) {
    EXPECT_EQ(AutostartEntry::path("/home/ann/.config/"),
              "/home/ann/.config/autostart/example.greyheron.TallyLamp.desktop");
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
