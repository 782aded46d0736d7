#include "support/ShellCommandRunner.h"

#include "platform/linux/ShellProcessRunner.h"
#include "platform/linux/SystemClock.h"

#include <chrono>
#include <gtest/gtest.h>

namespace tally {
namespace {

struct CommandCase {
    const char* what;
    const char* commandLine;
    const char* expected;
};

class ShellCommandRunnerTest : public testing::TestWithParam<CommandCase> {};

TEST_P(ShellCommandRunnerTest, ReturnsStandardOutputWithCrLfBetweenLines) {
    ShellProcessRunner processes;
    SystemClock clock;
    ShellCommandRunner runner(processes, clock, UiWait{});
    EXPECT_EQ(runner.RunCommand(GetParam().commandLine), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    RealCommands, ShellCommandRunnerTest,
    testing::Values(CommandCase{"two lines", "printf 'A\\nB\\n'", "A\r\nB"},
                    CommandCase{"last line without a break", "printf 'A\\nB'", "A\r\nB"},
                    CommandCase{"CR LF lines", "printf 'A\\r\\nB\\r\\n'", "A\r\nB"},
                    CommandCase{"an empty line inside", "printf 'A\\n\\nB\\n'", "A\r\n\r\nB"},
                    CommandCase{"no output", "true", ""},
                    CommandCase{"standard error only", "echo oops >&2", ""},
                    CommandCase{"a missing program", "/no/such/program --now", ""},
                    CommandCase{"shell syntax", "for n in 1 2 3; do echo $n; done",
                                "1\r\n2\r\n3"}));

TEST(ShellCommandRunnerErrors, AShellThatCannotStartGivesTheStartErrorText) {
    ShellProcessRunner processes("/no/such/shell");
    SystemClock clock;
    ShellCommandRunner runner(processes, clock, UiWait{});
    EXPECT_EQ(runner.RunCommand("echo hello"), "Error Code: (tDos1)");
}

class UnreadableProcess : public RunningProcess {
public:
    bool waitForEnd(int) override { return true; }
    void kill() override {}
    std::optional<std::string> takeOutput() override { return std::nullopt; }
};

class UnreadableRunner : public ProcessRunner {
public:
    std::unique_ptr<RunningProcess> start(const std::string&) override {
        return std::make_unique<UnreadableProcess>();
    }
};

TEST(ShellCommandRunnerErrors, OutputThatCannotBeReadGivesTheReadErrorText) {
    UnreadableRunner processes;
    SystemClock clock;
    ShellCommandRunner runner(processes, clock, UiWait{});
    EXPECT_EQ(runner.RunCommand("anything"), "Error Code: (tDos2)");
}

// A long command is given up on when the program quits or the wait limit is
// reached; it is ended and what it wrote so far comes back.
TEST(ShellCommandRunnerWait, QuittingOrTheWaitLimitEndsALongCommand) {
    struct Case {
        const char* what;
        bool quit;
        std::uint64_t limitMs;
    };
    for (const Case& c : {Case{"quitting", true, ShellCommandRunner::kDefaultWaitLimitMs},
                          Case{"wait limit", false, 300}}) {
        ShellProcessRunner processes;
        SystemClock clock;
        int steps = 0;
        UiWait wait;
        wait.processEventsOnce = [&steps] { ++steps; };
        wait.quitting = [&steps, &c] { return c.quit && steps >= 4; };
        ShellCommandRunner runner(processes, clock, wait);
        runner.setWaitLimitMs(c.limitMs);

        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(runner.RunCommand("echo before; sleep 30; echo after"), "before") << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.what;
        EXPECT_GE(steps, 1) << c.what;
    }
}

TEST(ShellCommandRunnerWait, WindowEventsRunWhileTheCommandRuns) {
    ShellProcessRunner processes;
    SystemClock clock;
    int steps = 0;
    UiWait wait;
    wait.processEventsOnce = [&steps] { ++steps; };
    ShellCommandRunner runner(processes, clock, wait);
    EXPECT_EQ(runner.RunCommand("sleep 0.4; echo done"), "done");
    EXPECT_GE(steps, 3); // one step per 50 ms at most
}

} // namespace
} // namespace tally
