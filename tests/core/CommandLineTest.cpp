/*
 * Drives CommandLine::parse with argument lists and checks the chosen action, the settings file,
 * the history options and the error text. A table of cases covers the plain actions, both forms of
 * a valued option and the toolkit's own options passing through. It then covers wrong lines, which
 * must all end in Usage. Separate tests pin the error wording, the version and help text, and the
 * exit status a wrong line asks for.
 */
#include "core/CommandLine.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

using Action = CommandLine::Action;

// One table row: the arguments as handed to parse, the expected action and the settings file,
// which stays empty unless a file is named.
struct CommandLineCase {
    std::vector<std::string> arguments;
    Action action;
    std::optional<std::string> settingsFile;
};

class CommandLineTable : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTable, ReadsTheActionAndTheFile) {
    const CommandLineCase& c = GetParam();
    const CommandLine line = CommandLine::parse(c.arguments);
    EXPECT_EQ(line.action, c.action) << line.error;
    EXPECT_EQ(line.settingsFile, c.settingsFile);
    // An error is set exactly when the action is Usage, so a good line never carries a message and
    // a wrong one always does.
    EXPECT_EQ(line.error.empty(), c.action != Action::Usage);
}

// Valued options take their value as the next argument or after '=', but --autostart accepts it
// only as the next word. --check takes a following file name but not a following option. Help wins
// over another action but not over an unknown option, and a conflicting file pair still leaves the
// last --settings value recorded.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTable,
    testing::Values(
        CommandLineCase{{}, Action::Bar, std::nullopt},
        CommandLineCase{{"--headless"}, Action::Headless, std::nullopt},
        CommandLineCase{{"--headless", "--settings", "/s/a.ini"}, Action::Headless, "/s/a.ini"},
        CommandLineCase{{"--settings=/s/a.ini", "--headless"}, Action::Headless, "/s/a.ini"},
        CommandLineCase{{"--settings", "b.ini"}, Action::Bar, "b.ini"},
        CommandLineCase{{"--check"}, Action::Check, std::nullopt},
        CommandLineCase{{"--check", "x.ini"}, Action::Check, "x.ini"},
        CommandLineCase{{"--check=x.ini"}, Action::Check, "x.ini"},
        CommandLineCase{{"--settings", "x.ini", "--check"}, Action::Check, "x.ini"},
        CommandLineCase{{"--autostart", "on"}, Action::Autostart, std::nullopt},
        CommandLineCase{{"--help"}, Action::Help, std::nullopt},
        CommandLineCase{{"--headless", "-h"}, Action::Help, std::nullopt},
        CommandLineCase{{"--version"}, Action::Version, std::nullopt},
        // The toolkit's own options pass, with their values.
        CommandLineCase{{"-platform", "xcb", "-reverse"}, Action::Bar, std::nullopt},
        // Wrong command lines.
        CommandLineCase{{"--frobnicate"}, Action::Usage, std::nullopt},
        CommandLineCase{{"stray"}, Action::Usage, std::nullopt},
        CommandLineCase{{"--settings"}, Action::Usage, std::nullopt},
        CommandLineCase{{"--settings="}, Action::Usage, std::nullopt},
        CommandLineCase{{"--headless=1"}, Action::Usage, std::nullopt},
        CommandLineCase{{"--autostart", "maybe"}, Action::Usage, std::nullopt},
        CommandLineCase{{"--autostart"}, Action::Usage, std::nullopt},
        CommandLineCase{{"--autostart=on"}, Action::Usage, std::nullopt},
        CommandLineCase{{"--check", "--headless"}, Action::Usage, std::nullopt},
        CommandLineCase{{"--headless", "--autostart", "on"}, Action::Usage, std::nullopt},
        CommandLineCase{{"--check", "a.ini", "--settings", "b.ini"}, Action::Usage, "b.ini"},
        // A wrong option is not hidden behind --help.
        CommandLineCase{{"--help", "--nope"}, Action::Usage, std::nullopt}));

// The error names the offending argument, and the help text opens with the usage summary.
TEST(CommandLineTest, NamesTheWrongArgumentAndTheVersion) {
    EXPECT_EQ(CommandLine::parse({"--frobnicate"}).error, "unknown option --frobnicate");
    EXPECT_EQ(CommandLine::versionText(), "tallylamp 2.22");
    EXPECT_TRUE(CommandLine::helpText().starts_with(CommandLine::kUsage));
}

} // namespace
} // namespace tally

namespace tally {
namespace {

// History options are read in either value form, and a value containing a space stays one
// argument; --history-file is also accepted next to --headless.
TEST(CommandLineHistory, ReadsTheHistorysActionsAndOptions) {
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
    EXPECT_EQ(CommandLine::parse({"--outages"}).action, Action::Outages);
    // The bar and the service keep their history where they are told.
    EXPECT_EQ(CommandLine::parse({"--headless", "--history-file", "x"}).historyFile, "x");
}

// Each misuse of the history options yields Usage with its own message and exit status 1, while a
// plain unknown option keeps status 2.
TEST(CommandLineHistory, WrongHistoryArgumentsEndWithOneAndSayWhy) {
    struct Case {
        std::vector<std::string> arguments;
        const char* error;
        int exitCode;
    };
    // A repeated --since is refused rather than letting the later value win, and filters given
    // without a history action are refused too.
    const Case cases[] = {
        {{"--history", "--since"}, "--since needs a value", 1},
        {{"--history", "--device", "--format", "csv"}, "--device needs a value", 1},
        {{"--history", "--since", "a", "--since", "b"}, "--since is given twice", 1},
        {{"--history=1"}, "option --history takes no value", 1},
        {{"--outages", "--history"}, "--history cannot be combined with --outages", 1},
        {{"--availability"}, "--availability needs a month (YYYY-MM)", 1},
        {{"--availability", "2026-11", "--since", "2026-11-02"},
         "--availability takes a month, not --since or --until",
         1},
        {{"--history", "--pdf", "a.pdf"}, "--pdf goes with --availability", 1},
        {{"--device", "mail"},
         "--since, --until, --device and --format go with --history, "
         "--outages or --availability",
         1},
        // Other wrong command lines keep their status.
        {{"--headless", "--nope"}, "unknown option --nope", 2},
    };
    for (const Case& test : cases) {
        const CommandLine line = CommandLine::parse(test.arguments);
        EXPECT_EQ(line.action, Action::Usage) << test.error;
        EXPECT_EQ(line.error, test.error);
        EXPECT_EQ(line.usageExitCode(), test.exitCode) << test.error;
    }
}

} // namespace
} // namespace tally
