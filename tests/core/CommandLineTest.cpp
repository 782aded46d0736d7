#include "core/CommandLine.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

using Action = CommandLine::Action;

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
    EXPECT_EQ(line.error.empty(), c.action != Action::Usage);
}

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

TEST(CommandLineTest, NamesTheWrongArgumentAndTheVersion) {
    EXPECT_EQ(CommandLine::parse({"--frobnicate"}).error, "unknown option --frobnicate");
    EXPECT_EQ(CommandLine::versionText(), "tallylamp 2.22");
    EXPECT_TRUE(CommandLine::helpText().starts_with(CommandLine::kUsage));
}

} // namespace
} // namespace tally
