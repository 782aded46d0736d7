/*
 * Checks CommandLine::parse against a table: each row gives the arguments without the program
 * name, the expected action and either the settings file or, for Usage, the error and its exit
 * code. Further tests read the version and help text, the history and availability options, the
 * device to acknowledge, and the autostart and platform flags. Each parse stands alone with no
 * shared state, so the rows can be checked in any order.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

using Action = CommandLine::Action;

// settingsFile and exitCode have defaults, so most rows name only arguments and action; history
// rows pass kHistoryExit fifth.
struct CommandLineCase {
    std::vector<std::string> arguments;
    Action action;
    // Compared only when the action is not Usage; nullopt means no file was named.
    std::optional<std::string> settingsFile = std::nullopt;
    std::string error = {}; // for Action::Usage
    int exitCode = CommandLine::kUsageExitCode;
};

// gtest finds this through the namespace to print a parameter, so a failing row shows as a command
// line such as "tallylamp --check x.ini".
std::ostream& operator<<(std::ostream& out, const CommandLineCase& c) {
    out << "tallylamp";
    for (const std::string& argument : c.arguments)
        out << " " << argument;
    return out;
}

class CommandLineTable : public testing::TestWithParam<CommandLineCase> {};

// Parsed without any application object, as the program does.
TEST_P(CommandLineTable, ReadsTheActionTheFileAndWhatIsWrong) {
    const CommandLineCase& c = GetParam();
    const CommandLine line = CommandLine::parse(c.arguments);
    // error is compared for every row, so a successful parse must leave it empty.
    EXPECT_EQ(line.action, c.action) << line.error;
    EXPECT_EQ(line.error, c.error);
    // A Usage row checks the exit code and not the file; every other row checks the file.
    if (c.action == Action::Usage)
        EXPECT_EQ(line.usageExitCode(), c.exitCode);
    else
        EXPECT_EQ(line.settingsFile, c.settingsFile);
}

constexpr int kHistoryExit = CommandLine::kHistoryUsageExitCode;

// Besides the plain rows, these pin down several rules. A file name may come before --check, and
// "--" lets a name start with "-". The same --settings given twice is accepted, while two
// different files are refused with the later one listed first. Help wins over --headless but not
// over an unknown option. Toolkit options take their value as the next argument, never after "=".
// Non-ASCII bytes come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTable,
    testing::Values(
        CommandLineCase{{}, Action::Bar}, CommandLineCase{{"--headless"}, Action::Headless},
        CommandLineCase{{"--headless", "--settings", "/s/a.ini"}, Action::Headless, "/s/a.ini"},
        CommandLineCase{{"--settings=/s/a.ini", "--headless"}, Action::Headless, "/s/a.ini"},
        CommandLineCase{{"--settings", "b.ini"}, Action::Bar, "b.ini"},
        CommandLineCase{{"--settings", "b.ini", "--settings", "b.ini"}, Action::Bar, "b.ini"},
        CommandLineCase{{"--check"}, Action::Check},
        CommandLineCase{{"--check", "x.ini"}, Action::Check, "x.ini"},
        CommandLineCase{{"--check=x.ini"}, Action::Check, "x.ini"},
        CommandLineCase{{"x.ini", "--check"}, Action::Check, "x.ini"},
        CommandLineCase{{"--check", "--", "-x.ini"}, Action::Check, "-x.ini"},
        CommandLineCase{{"--settings", "x.ini", "--check"}, Action::Check, "x.ini"},
        // Names in any encoding come back byte for byte.
        CommandLineCase{{"--check", "caf\xe9.ini"}, Action::Check, "caf\xe9.ini"},
        CommandLineCase{
            {"--settings", "\xc3\xa9t\xc3\xa9.ini"}, Action::Bar, "\xc3\xa9t\xc3\xa9.ini"},
        CommandLineCase{{"--autostart", "on"}, Action::Autostart},
        CommandLineCase{{"--autostart", "off"}, Action::Autostart},
        CommandLineCase{{"--autostart=on"}, Action::Autostart},
        CommandLineCase{{"-platform", "xcb", "--autostart", "off"}, Action::Autostart},
        CommandLineCase{{"--help"}, Action::Help}, CommandLineCase{{"-h"}, Action::Help},
        CommandLineCase{{"--headless", "-h"}, Action::Help},
        CommandLineCase{{"--version"}, Action::Version}, CommandLineCase{{"-v"}, Action::Version},
        // The toolkit's own options pass, with their values, in either spelling.
        CommandLineCase{{"-platform", "xcb", "-reverse"}, Action::Bar},
        CommandLineCase{{"--platform", "offscreen", "-style=fusion"}, Action::Bar},
        CommandLineCase{{"--platform=offscreen"},
                        Action::Usage,
                        {},
                        "--platform takes its value as the next argument"},
        CommandLineCase{{"-style", "fusion", "--headless"}, Action::Headless},
        CommandLineCase{{"-display", ":1", "-qwindowgeometry", "10x10+0+0"}, Action::Bar},
        // Wrong command lines.
        CommandLineCase{{"--frobnicate"}, Action::Usage, {}, "unknown option --frobnicate"},
        CommandLineCase{{"-frobnicate=1"}, Action::Usage, {}, "unknown option -frobnicate"},
        CommandLineCase{{"stray"}, Action::Usage, {}, "unexpected argument stray"},
        CommandLineCase{{"--settings"}, Action::Usage, {}, "--settings needs a file name"},
        CommandLineCase{{"--settings="}, Action::Usage, {}, "--settings needs a file name"},
        CommandLineCase{{"--headless=1"}, Action::Usage, {}, "option --headless takes no value"},
        CommandLineCase{{"--autostart", "maybe"}, Action::Usage, {}, "--autostart needs on or off"},
        CommandLineCase{{"--autostart", "ON"}, Action::Usage, {}, "--autostart needs on or off"},
        CommandLineCase{{"--autostart"}, Action::Usage, {}, "--autostart needs on or off"},
        CommandLineCase{{"--ack", "ROUTER"}, Action::Acknowledge},
        CommandLineCase{{"--ack"}, Action::Usage, {}, "--ack needs a device name"},
        CommandLineCase{{"--ack", "A", "--headless"},
                        Action::Usage,
                        {},
                        "--headless cannot be combined with --ack"},
        CommandLineCase{{"--check", "--headless"},
                        Action::Usage,
                        {},
                        "--headless cannot be combined with --check"},
        CommandLineCase{{"--headless", "--autostart", "on"},
                        Action::Usage,
                        {},
                        "--autostart cannot be combined with --headless"},
        CommandLineCase{{"--check", "a.ini", "--settings", "b.ini"},
                        Action::Usage,
                        {},
                        "more than one settings file: b.ini, a.ini"},
        CommandLineCase{
            {"--check", "a.ini", "b.ini"}, Action::Usage, {}, "unexpected argument b.ini"},
        CommandLineCase{{"-platform"}, Action::Usage, {}, "--platform needs a value"},
        // A wrong option is not hidden behind --help.
        CommandLineCase{{"--help", "--nope"}, Action::Usage, {}, "unknown option --nope"},
        // The history's wrong arguments end with their own status.
        CommandLineCase{
            {"--history", "--since"}, Action::Usage, {}, "--since needs a value", kHistoryExit},
        CommandLineCase{{"--history", "--device", "--format", "csv"},
                        Action::Usage,
                        {},
                        "--device needs a value",
                        kHistoryExit},
        CommandLineCase{{"--history", "--since", "a", "--since", "b"},
                        Action::Usage,
                        {},
                        "--since is given twice",
                        kHistoryExit},
        CommandLineCase{
            {"--history=1"}, Action::Usage, {}, "option --history takes no value", kHistoryExit},
        CommandLineCase{{"--outages", "--history"},
                        Action::Usage,
                        {},
                        "--history cannot be combined with --outages",
                        kHistoryExit},
        CommandLineCase{{"--availability"},
                        Action::Usage,
                        {},
                        "--availability needs a month (YYYY-MM)",
                        kHistoryExit},
        CommandLineCase{{"--availability", "2026-11", "--since", "2026-11-02"},
                        Action::Usage,
                        {},
                        "--availability takes a month, not --since or --until",
                        kHistoryExit},
        CommandLineCase{{"--history", "--pdf", "a.pdf"},
                        Action::Usage,
                        {},
                        "--pdf goes with --availability",
                        kHistoryExit},
        CommandLineCase{{"--device", "mail"},
                        Action::Usage,
                        {},
                        "--since, --until, --device and --format go with --history, "
                        "--outages or --availability",
                        kHistoryExit},
        CommandLineCase{{"--headless", "--nope"}, Action::Usage, {}, "unknown option --nope"}));

TEST(CommandLineTest, TellsTheVersionAndHelpsWithTheUsageFirst) {
    // The version string is matched exactly, so it has to change together with the program's
    // version.
    EXPECT_EQ(CommandLine::versionText(), "tallylamp 2.22");
    // The help may add text after the usage, but must begin with it.
    EXPECT_TRUE(CommandLine::helpText().starts_with(CommandLine::kUsage));
}

TEST(CommandLineTest, ReadsTheHistorysActionsAndOptions) {
    // Both "--until=" and a separate value are read; "mail server" is one argument, so its space
    // is kept; --history-file is kept apart from the settings file.
    const CommandLine all =
        CommandLine::parse({"--history", "--since", "2026-12-01", "--until=2026-12-31", "--device",
                            "mail server", "--format", "json", "--history-file", "/h/h.sqlite"});
    ASSERT_EQ(all.action, Action::History) << all.error;
    EXPECT_EQ(all.history.since, "2026-12-01");
    EXPECT_EQ(all.history.until, "2026-12-31");
    EXPECT_EQ(all.history.device, "mail server");
    EXPECT_EQ(all.history.format, "json");
    EXPECT_EQ(all.historyFile, "/h/h.sqlite");

    const CommandLine month = CommandLine::parse({"--availability", "2026-11", "--pdf", "a.pdf"});
    ASSERT_EQ(month.action, Action::Availability) << month.error;
    EXPECT_EQ(month.history.month, "2026-11");
    EXPECT_EQ(month.history.pdfFile, "a.pdf");
    // --outages parses alone, with no month or range.
    EXPECT_EQ(CommandLine::parse({"--outages"}).action, Action::Outages);
    // The bar and the service keep their history where they are told.
    EXPECT_EQ(CommandLine::parse({"--headless", "--history-file", "x"}).historyFile, "x");
}

TEST(CommandLineTest, TakesTheDeviceToAcknowledgeAsGiven) {
    EXPECT_EQ(CommandLine::parse({"--ack", "mail server"}).ackDevice, "mail server");
    // The "=" form is read too, and a byte that is not valid UTF-8 is kept.
    EXPECT_EQ(CommandLine::parse({"--ack=Caf\xE9"}).ackDevice, "Caf\xE9");
}

TEST(CommandLineTest, ReadsTheAutostartChoiceAndAChosenPlatform) {
    EXPECT_TRUE(CommandLine::parse({"--autostart", "on"}).autostartOn);
    EXPECT_FALSE(CommandLine::parse({"--autostart", "off"}).autostartOn);
    // -platform and -display set platformChosen, while -style, also a toolkit option, does not.
    EXPECT_TRUE(CommandLine::parse({"-platform", "offscreen"}).platformChosen);
    EXPECT_TRUE(CommandLine::parse({"-display", ":1"}).platformChosen);
    EXPECT_FALSE(CommandLine::parse({"-style", "fusion"}).platformChosen);
}

} // namespace
} // namespace tally
