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

} // namespace
} // namespace tally
