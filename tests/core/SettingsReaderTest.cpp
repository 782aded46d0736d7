#include "core/SettingsReader.h"

#include "fakes/SettingsFileHarness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tally {
namespace {

using test::SettingsFileHarness;
using ::testing::HasSubstr;

const std::string kHeader = "[Tally Lamp 2.20]\r\n";
const std::string kDevices =
    "Device=A,127.0.0.1,Yes,None, ,No,\r\nDevice=B,127.0.0.2,Yes,None, ,No,";

// Whether a file may replace the settings in use, and which line says not.
TEST(SettingsReaderTest, RefusesFilesThatDoNotReadCleanly) {
    const struct {
        const char* what;
        std::string content;
        int refusedLine; // 0: accepted
        const char* says;
    } cases[] = {
        {"whole file", kHeader + kDevices + "\r\n", 0, ""},
        {"complete last line without its end", kHeader + kDevices, 0, ""},
        {"LF line ends", "[Tally Lamp 2.20]\nInterval=4\nDevice=A,h,No,None, ,No,\n", 0, ""},
        {"comment and unknown key", kHeader + "; mine\r\nColour=blue\r\n" + kDevices, 0, ""},
        {"cut in a device line", kHeader + "Device=A,127.0.0.1,Yes,None, ,No,\r\nDevice=B,127.0", 3,
         "the last line has no line end and is not complete"},
        {"cut after a key", kHeader + "Interval=4\r\nEMailAddr=", 3, "not complete"},
        {"cut inside a key", kHeader + "Interval=4\r\nEMai", 3, "not complete"},
        {"malformed device line", kHeader + "Device=A,h,Yes\r\n" + kDevices + "\r\n", 2,
         "device line has 3 fields, not 7"},
        {"interval not a number", kHeader + "Threshold=2\r\nInterval=x\r\n" + kDevices, 3,
         "Interval \"x\" is not a whole number"},
        {"no header", "Interval=4\r\n" + kDevices, 1, "not a settings file header"},
        {"empty", "", 1, "not a settings file header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SettingsReading reading = SettingsReader::read(c.content);
        if (c.refusedLine == 0) {
            EXPECT_FALSE(reading.refusal.has_value()) << reading.refusal->message;
            continue;
        }
        ASSERT_TRUE(reading.refusal.has_value());
        EXPECT_EQ(reading.refusal->line, c.refusedLine);
        EXPECT_THAT(reading.refusal->message, HasSubstr(c.says));
    }
}

// One parse gives the values, the devices and the problems alike: the check
// lists exactly what the reader saw.
TEST(SettingsReaderTest, OneReadingGivesSettingsDevicesAndProblems) {
    const SettingsReading reading = SettingsReader::read(
        kHeader + "Interval=4\r\nSideLock=maybe\r\nSkin=opus\r\n" + kDevices + "\r\n");
    EXPECT_EQ(reading.settings.interval, 4);
    ASSERT_EQ(reading.devices.size(), 2u);
    EXPECT_EQ(reading.devices[1].name(), "B");
    EXPECT_EQ(reading.skins, std::vector<std::string>{"opus"});
    ASSERT_EQ(reading.problems.size(), 1u);
    EXPECT_EQ(reading.problems[0].line, 3);
    EXPECT_EQ(SettingsCheck::problems(kHeader + "Interval=4\r\nSideLock=maybe\r\n"),
              reading.problems);
}

// Routes and maintenance windows: what is taken, and each line that is not
// named with why; a refused line is kept as written.
TEST(SettingsReaderTest, ViaAndMaintenanceLinesAreTakenOrNamed) {
    const std::string devices = "Device=Router,10.0.0.1,Yes,None, ,No,\r\n"
                                "Device=Switch,10.0.0.2,Yes,None, ,No,\r\n"
                                "Device=PC,10.0.0.3,Yes,None, ,No,\r\n";
    const struct {
        const char* what;
        std::string lines;
        std::size_t routes;
        std::size_t windows;
        const char* says; // the last problem; "" for none
        int line;         // its line
    } cases[] = {
        {"a chain", "Via=PC,Switch\r\nVia=Switch,Router\r\n", 2, 0, "", 0},
        {"a loop", "Via=PC,Switch\r\nVia=Switch,PC\r\n", 1, 0,
         "a loop: Switch -> PC -> Switch; this Via line is not used", 6},
        {"a second parent", "Via=PC,Switch\r\nVia=PC,Router\r\n", 1, 0,
         "PC is already reached through Switch", 6},
        {"a malformed route", "Via=PC\r\n", 0, 0, "Via needs CHILD,PARENT", 5},
        {"an unknown device", "Via=Printer,Router\r\n", 1, 0,
         "Via names \"Printer\", which no device line has; it has no effect", 5},
        {"windows",
         "Maintenance=PC,22:00-02:00(M-W-F--)\r\nMaintenance=PC,until 2026-12-24 "
         "18:00\r\n",
         0, 2, "", 0},
        {"a malformed window", "Maintenance=PC,22:00-2:00(M-W-F--)\r\n", 0, 0,
         "Maintenance needs NAME,HH:MM-HH:MM(days)", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SettingsReading reading = SettingsReader::read(kHeader + devices + c.lines);
        EXPECT_FALSE(reading.refusal.has_value());
        EXPECT_EQ(reading.settings.via.size(), c.routes);
        EXPECT_EQ(reading.settings.maintenance.size(), c.windows);
        if (std::string(c.says).empty()) {
            EXPECT_THAT(reading.problems, ::testing::IsEmpty());
            continue;
        }
        ASSERT_FALSE(reading.problems.empty());
        EXPECT_THAT(reading.problems.back().message, HasSubstr(c.says));
        EXPECT_EQ(reading.problems.back().line, c.line);
    }
}

class SettingsFileKeepsTest : public ::testing::Test {
protected:
    SettingsFileHarness h;
};

// Lines the program does not know stay where they were when it saves; one
// whose device is gone closes the file.
TEST_F(SettingsFileKeepsTest, UnknownLinesKeepTheirPlacesOnSave) {
    h.load(kHeader + "; written by hand\r\nInterval=4\r\nColour=blue\r\n" +
           "Device=A,127.0.0.1,Yes,None, ,No,\r\n# A is the router\r\n" +
           "Device=B,127.0.0.2,Yes,None, ,No,\r\n# after B\r\n");
    ASSERT_TRUE(h.file.save());
    const std::string& saved = h.writtenFile();
    EXPECT_TRUE(saved.starts_with(kHeader + "; written by hand\r\nInterval=4\r\nColour=blue\r\n"))
        << saved;
    EXPECT_THAT(saved, HasSubstr("Device=A,127.0.0.1,Yes,None, ,No,\r\n# A is the router\r\n"
                                 "Device=B,127.0.0.2,Yes,None, ,No,\r\n# after B\r\n"));

    h.devices.replaceAll({h.devices.at(0)});
    ASSERT_TRUE(h.file.save());
    EXPECT_TRUE(h.writtenFile().ends_with("Device=A,127.0.0.1,Yes,None, ,No,\r\n"
                                          "# A is the router\r\n# after B\r\n"))
        << h.writtenFile();
}

// A file with routes and windows keeps every such line through a save, the
// refused ones as written; reading again gives the same.
TEST_F(SettingsFileKeepsTest, ViaAndMaintenanceLinesSurviveASave) {
    const std::string file = kHeader + "Device=Router,10.0.0.1,Yes,None, ,No,\r\n" +
                             "Device=PC,10.0.0.3,Yes,None, ,No,\r\nVia=PC,Router\r\n" +
                             "Via=Router,PC\r\nMaintenance=PC,until 2026-12-24 18:00\r\n";
    h.load(file);
    ASSERT_TRUE(h.file.save());
    EXPECT_EQ(h.writtenFile().substr(h.writtenFile().find("Device=Router")),
              file.substr(file.find("Device=Router")));
    EXPECT_EQ(h.settings.via.size(), 1u);
    EXPECT_EQ(h.settings.maintenance.size(), 1u);
}

// Whether a route is used depends on the routes before it: a saved file puts
// the used ones first, so it reads back as itself.
TEST_F(SettingsFileKeepsTest, AnUnusedRouteStaysBehindTheUsedOnes) {
    h.load(kHeader + "Device=Router,10.0.0.1,Yes,None, ,No,\r\nVia=PC,Router\r\n" +
           "Device=PC,10.0.0.3,Yes,None, ,No,\r\nVia=PC,Cam\r\nVia=Router,PC\r\n" +
           "Device=Cam,10.0.0.4,Yes,None, ,No,\r\n");
    const std::string saved = h.file.formatted();
    EXPECT_TRUE(saved.ends_with("Device=Cam,10.0.0.4,Yes,None, ,No,\r\nVia=PC,Router\r\n"
                                "Via=PC,Cam\r\nVia=Router,PC\r\n"))
        << saved;
    SettingsFileHarness again;
    again.load(saved);
    EXPECT_EQ(again.file.formatted(), saved);
    EXPECT_EQ(again.settings.via, (std::vector<ViaLink>{{"PC", "Router"}}));
}

TEST_F(SettingsFileKeepsTest, BackupIsMadeBesideTheFileActuallyRead) {
    h.files.files["/srv/site/tally.ini"] = kHeader;
    h.file.useFile("/srv/site/tally.ini");
    EXPECT_EQ(h.file.backupFilePath(), "/srv/site/TallyLamp.220");
    EXPECT_TRUE(h.file.makeBackupCopy());
    EXPECT_EQ(h.files.files["/srv/site/TallyLamp.220"], kHeader);
    EXPECT_EQ(h.files.files.count(SettingsFileHarness::kBackupPath), 0u);
}

// An edit made outside since the file was read is never written over.
TEST_F(SettingsFileKeepsTest, SavingNeverOverwritesAnOutsideEdit) {
    const std::string read = kHeader + "Interval=4\r\n" + kDevices + "\r\n";
    const std::string edited = read + "Device=C,127.0.0.3,Yes,None, ,No,\r\n";
    const std::string unsaved = std::string(SettingsFileHarness::kIniPath) + ".unsaved";
    int taken = 0;
    h.file.setOutsideEditHandler([&taken] { ++taken; });

    // Nothing changed here: the edit is left to be read.
    h.load(read);
    h.putFile(edited);
    h.ui.calls.clear();
    EXPECT_TRUE(h.file.save());
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(h.writtenFile(), edited);
    EXPECT_EQ(h.files.files.count(unsaved), 0u);

    // Both changed: this run's settings go beside it, and the user is told.
    h.load(read);
    h.settings.interval = 9;
    h.putFile(edited);
    h.ui.calls.clear();
    EXPECT_TRUE(h.file.save());
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(h.writtenFile(), edited);
    EXPECT_THAT(h.files.files[unsaved], HasSubstr("Interval=9\r\n"));
    ASSERT_EQ(h.ui.calls.size(), 1u);
    EXPECT_THAT(h.ui.calls[0], HasSubstr(unsaved));
    EXPECT_THAT(h.log.lines().back(), HasSubstr("saved to " + unsaved));

    // Unchanged on disk: saved over as always.
    h.load(read);
    h.settings.interval = 9;
    EXPECT_TRUE(h.file.save());
    EXPECT_THAT(h.writtenFile(), HasSubstr("Interval=9\r\n"));
}

// The "Can not find INI file!" box adds where it looked or what went wrong.
TEST_F(SettingsFileKeepsTest, CannotReadBoxSaysWhereOrWhy) {
    h.file.setSampleFile("/usr/share/tallylamp/sample/TallyLamp.ini");
    h.file.load();
    EXPECT_EQ(h.ui.calls.at(1), std::string("warning: ") + SettingsFile::kCannotReadText +
                                    "\r\nLooked for /opt/tally/TallyLamp.ini; an example to "
                                    "copy there is /usr/share/tallylamp/sample/TallyLamp.ini");
    h.ui.calls.clear();
    h.load(kHeader + "Interval=x\r\n");
    EXPECT_EQ(h.ui.calls.at(1), std::string("warning: ") + SettingsFile::kCannotReadText +
                                    "\r\n/opt/tally/TallyLamp.ini:2: Interval \"x\" is not a "
                                    "whole number; reading stops here: the lines after it are "
                                    "not used");
}

} // namespace
} // namespace tally
