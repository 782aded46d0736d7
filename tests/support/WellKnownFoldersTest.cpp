/*
 * Checks that expandFolder maps folder names, in any letter case, to Linux folders that each end
 * in exactly one slash. A fake environment lets each row set its own TMPDIR and HOME.
 */
#include "support/WellKnownFolders.h"

#include "fakes/FakeEnvironment.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace tally::test {
namespace {

struct FolderCase {
    std::string name;
    std::map<std::string, std::string> variables;
    std::string expected;
};

// temp falls back to /tmp/ when TMPDIR is unset or empty. profile and favorites follow HOME, or
// become "/" without it. The fixed names map to system folders. A name with no mapping, such as
// downloads or the empty name, gives "/".
TEST(WellKnownFoldersTest, ExpandFolderMapsNamesToLinuxFolders) {
    const std::vector<FolderCase> cases = {
        {"temp", {{"TMPDIR", "/var/Tmp/Zaz"}}, "/var/Tmp/Zaz/"},
        {"TEMP", {{"TMPDIR", "/var/tmp/"}}, "/var/tmp/"},
        {"temp", {}, "/tmp/"},
        {"temp", {{"TMPDIR", ""}}, "/tmp/"},
        {"temp", {{"TMPDIR", "/t"}}, "/t/"},
        {"Profile", {{"HOME", "/home/Zaz"}}, "/home/Zaz/"},
        {"favorites", {{"HOME", "/home/zaz/"}}, "/home/zaz/"},
        {"profile", {}, "/"},
        {"Windows", {}, "/usr/"},
        {"system32", {}, "/usr/bin/"},
        {"ProgramFiles", {}, "/opt/"},
        {"alldesktop", {}, "/usr/share/applications/"},
        {"allprograms", {}, "/usr/share/applications/"},
        {"ALLSTARTUP", {}, "/etc/xdg/autostart/"},
        {"downloads", {{"HOME", "/home/zaz"}}, "/"},
        {"", {}, "/"},
    };
    for (const auto& c : cases) {
        FakeEnvironment environment;
        environment.variables = c.variables;
        EXPECT_EQ(expandFolder(c.name, environment), c.expected) << '"' << c.name << '"';
    }
}

} // namespace
} // namespace tally::test
