#include "core/FileLocations.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

using Text = std::optional<std::string>;

struct LocationCase {
    const char* what;
    const char* executableFolder;
    bool writable;
    bool holdsSettings;
    bool installed;
    Text xdgConfigHome;
    Text home;
    // Expected:
    bool portable;
    const char* settingsFolder;
    std::vector<std::string> skinsFolders; // the first is where archives are dropped
    const char* dataFolder;
    const char* helperFolder;
};

const std::vector<LocationCase> kCases = {
    {"build folder: writable, no settings file yet",
     "/src/build/program/",
     true,
     false,
     false,
     "/home/ann/.config",
     "/home/ann",
     true,
     "/src/build/program/",
     {"/src/build/program/skins/"},
     "/src/build/program/",
     "/src/build/program/"},
    {"portable copy that already has its settings file",
     "/opt/tl/",
     false,
     true,
     false,
     std::nullopt,
     "/home/ann",
     true,
     "/opt/tl/",
     {"/opt/tl/skins/"},
     "/opt/tl/",
     "/opt/tl/"},
    {"installed, XDG_CONFIG_HOME set",
     "/usr/bin/",
     false,
     false,
     true,
     "/home/ann/cfg",
     "/home/ann",
     false,
     "/home/ann/cfg/tallylamp/",
     {"/home/ann/cfg/tallylamp/skins/", "/usr/share/tallylamp/skins/"},
     "/usr/share/tallylamp/",
     "/usr/libexec/tallylamp/"},
    {"installed, only HOME",
     "/usr/bin/",
     false,
     false,
     true,
     std::nullopt,
     "/home/ann/",
     false,
     "/home/ann/.config/tallylamp/",
     {"/home/ann/.config/tallylamp/skins/", "/usr/share/tallylamp/skins/"},
     "/usr/share/tallylamp/",
     "/usr/libexec/tallylamp/"},
    {"installed, relative XDG_CONFIG_HOME is ignored",
     "/usr/bin/",
     false,
     false,
     true,
     "cfg",
     "/home/ann",
     false,
     "/home/ann/.config/tallylamp/",
     {"/home/ann/.config/tallylamp/skins/", "/usr/share/tallylamp/skins/"},
     "/usr/share/tallylamp/",
     "/usr/libexec/tallylamp/"},
    {"installed, run by root: bin/ is writable but stays clean",
     "/usr/bin/",
     true,
     false,
     true,
     std::nullopt,
     "/root",
     false,
     "/root/.config/tallylamp/",
     {"/root/.config/tallylamp/skins/", "/usr/share/tallylamp/skins/"},
     "/usr/share/tallylamp/",
     "/usr/libexec/tallylamp/"},
    {"installed, but the settings file sits beside the executable",
     "/usr/local/bin/",
     false,
     true,
     true,
     "/home/ann/.config",
     "/home/ann",
     true,
     "/usr/local/bin/",
     {"/usr/local/bin/skins/"},
     "/usr/local/bin/",
     "/usr/local/bin/"},
    {"read-only folder copy: shipped files beside the executable",
     "/opt/tl/",
     false,
     false,
     false,
     std::nullopt,
     "/home/ann",
     false,
     "/home/ann/.config/tallylamp/",
     {"/home/ann/.config/tallylamp/skins/", "/opt/tl/skins/"},
     "/opt/tl/",
     "/opt/tl/"},
    {"installed, no usable home: stays with the executable",
     "/usr/bin/",
     false,
     false,
     true,
     "",
     std::nullopt,
     true,
     "/usr/bin/",
     {"/usr/bin/skins/"},
     "/usr/bin/",
     "/usr/bin/"},
};

TEST(FileLocationsTest, DecisionTable) {
    for (const LocationCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const FileLocations got =
            FileLocations::decide({c.executableFolder, c.writable, c.holdsSettings, c.installed,
                                   c.xdgConfigHome, c.home, std::nullopt});
        EXPECT_EQ(got.portable, c.portable);
        EXPECT_EQ(got.settingsFolder, c.settingsFolder);
        EXPECT_EQ(got.skinsFolders, c.skinsFolders);
        EXPECT_EQ(got.userSkinsFolder, c.skinsFolders.front());
        EXPECT_EQ(got.dataFolder, c.dataFolder);
        EXPECT_EQ(got.helperFolder, c.helperFolder);
        // A per-user folder is created on first use; a portable one exists.
        const std::vector<std::string> created =
            c.portable ? std::vector<std::string>{}
                       : std::vector<std::string>{c.settingsFolder, c.skinsFolders.front(),
                                                  got.stateFolder};
        EXPECT_EQ(got.foldersToCreate, created);
    }
}

TEST(FileLocationsTest, ConfigHome) {
    EXPECT_EQ(FileLocations::configHome("/x/cfg", "/home/b"), Text("/x/cfg/"));
    EXPECT_EQ(FileLocations::configHome("/x/cfg/", std::nullopt), Text("/x/cfg/"));
    EXPECT_EQ(FileLocations::configHome(std::nullopt, "/home/b"), Text("/home/b/.config/"));
    EXPECT_EQ(FileLocations::configHome("", "/home/b"), Text("/home/b/.config/"));
    EXPECT_EQ(FileLocations::configHome("rel", "rel"), std::nullopt);
    EXPECT_EQ(FileLocations::configHome(std::nullopt, std::nullopt), std::nullopt);
}

TEST(FileLocationsTest, EventLogFileFollowsTheStateFolder) {
    struct StateCase {
        const char* what;
        bool installed;
        Text xdgStateHome;
        Text home;
        const char* eventLogFile;
    };
    const StateCase cases[] = {
        {"portable: beside the program", false, "/s", "/home/ann", "/p/events.log"},
        {"installed, XDG_STATE_HOME", true, "/s/", "/home/ann", "/s/tallylamp/events.log"},
        {"installed, HOME", true, std::nullopt, "/home/ann",
         "/home/ann/.local/state/tallylamp/events.log"},
        {"installed, relative XDG_STATE_HOME", true, "st", "/home/ann",
         "/home/ann/.local/state/tallylamp/events.log"},
        {"installed, only XDG_CONFIG_HOME: with the settings", true, std::nullopt, std::nullopt,
         "/c/tallylamp/events.log"},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.what);
        const FileLocations got = FileLocations::decide(
            {"/p/", !c.installed, false, c.installed, "/c", c.home, c.xdgStateHome});
        EXPECT_EQ(got.eventLogFile(), c.eventLogFile);
    }
}

TEST(FileLocationsTest, InstalledAtTheRootFolder) {
    // A prefix of "/" puts the executable in /bin/ and the data in /share/.
    const FileLocations got =
        FileLocations::decide({"/bin/", false, false, true, "/c", "/h", std::nullopt});
    EXPECT_EQ(got.dataFolder, "/share/tallylamp/");
    EXPECT_EQ(got.helperFolder, "/libexec/tallylamp/");
}

} // namespace
} // namespace tally
