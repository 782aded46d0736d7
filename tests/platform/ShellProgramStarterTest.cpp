#include "platform/linux/ShellProgramStarter.h"

#include "fakes/PollUntil.h"
#include "fakes/TemporaryFolder.h"
#include "support/ShellQuote.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tally {
namespace {

// Waits (bounded) until the file exists and holds a complete line.
std::string awaitLine(const test::TemporaryFolder& folder, const std::string& name) {
    std::string text;
    const bool complete = test::pollUntil(
        [&] {
            text = folder.read(name);
            return !text.empty() && text.back() == '\n';
        },
        std::chrono::seconds(5), std::chrono::milliseconds(25));
    return complete ? text : "(nothing after 5 s)";
}

TEST(ShellProgramStarterTest, TheShellRunsTheWholeCommandLine) {
    test::TemporaryFolder folder;
    ShellProgramStarter starter;
    const std::string out = shellQuote(folder.pathOf("out"));
    ASSERT_TRUE(starter.startDetached("printf '%s-%s\\n' \"$((2 + 3))\" second > " + out));
    EXPECT_EQ(awaitLine(folder, "out"), "5-second\n");
}

TEST(ShellProgramStarterTest, ReturnsWhileTheCommandRunsInASessionOfItsOwn) {
    test::TemporaryFolder folder;
    ShellProgramStarter starter;
    // Input is /dev/null: cat ends at once instead of waiting for a terminal.
    ASSERT_TRUE(starter.startDetached("cat > " + shellQuote(folder.pathOf("input")) +
                                      "; echo $$ > " + shellQuote(folder.pathOf("pid")) +
                                      "; exec sleep 30"));
    const pid_t pid = std::stoi(awaitLine(folder, "pid"));
    EXPECT_EQ(::kill(pid, 0), 0) << "the command should still be running";
    EXPECT_NE(::getsid(pid), ::getsid(0)) << "the command should not share this session";
    // Not a child of this process, so it can never linger here as a zombie.
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(folder.read("input"), "");
    ::kill(pid, SIGTERM);
}

// The program's own commands start with their arguments as they are, no
// shell, detached in a session of their own like a command line.
TEST(ShellProgramStarterTest, AProgramStartsWithItsArgumentsAndNoShell) {
    test::TemporaryFolder folder;
    ShellProgramStarter starter;
    const std::string script = folder.pathOf("record");
    folder.write("record", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.tmp\"\necho $$ >> \"$0.tmp\"\n"
                           "mv \"$0.tmp\" \"$0.out\"\nexec sleep 30\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ASSERT_TRUE(starter.startProgramDetached({script, "a';touch hacked;'", "two words"}));
    const std::string said = awaitLine(folder, "record.out");
    ASSERT_EQ(said.rfind("a';touch hacked;'|two words|", 0), 0u) << said;
    const pid_t pid = std::stoi(said.substr(said.rfind('|') + 1));
    EXPECT_NE(::getsid(pid), ::getsid(0)) << "the program should not share this session";
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_FALSE(std::filesystem::exists(folder.pathOf("hacked")));
    ::kill(pid, SIGTERM);
    EXPECT_FALSE(starter.startProgramDetached({folder.pathOf("missing")}));
}

} // namespace
} // namespace tally
