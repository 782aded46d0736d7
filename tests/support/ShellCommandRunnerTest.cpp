#include "support/ShellCommandRunner.h"

#include "fakes/PollUntil.h"
#include "platform/linux/ShellProcessRunner.h"
#include "platform/linux/SystemClock.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace tally {
namespace {

struct CommandCase {
    const char* name; // a test name: letters, digits and underscores
    const char* commandLine;
    const char* expected;
};

const CommandCase kCommandCases[] = {
    {"TwoLines", "printf 'A\\nB\\n'", "A\r\nB"},
    {"LastLineWithoutABreak", "printf 'A\\nB'", "A\r\nB"},
    {"CrLfLines", "printf 'A\\r\\nB\\r\\n'", "A\r\nB"},
    {"AnEmptyLineInside", "printf 'A\\n\\nB\\n'", "A\r\n\r\nB"},
    {"NoOutput", "true", ""},
    {"StandardErrorOnly", "echo oops >&2", ""},
    {"AMissingProgram", "/no/such/program --now", ""},
    {"ShellSyntax", "for n in 1 2 3; do echo $n; done", "1\r\n2\r\n3"},
};

class ShellCommandRunnerTest : public testing::TestWithParam<CommandCase> {};

TEST_P(ShellCommandRunnerTest, ReturnsStandardOutputWithCrLfBetweenLines) {
    ShellProcessRunner processes;
    SystemClock clock;
    ShellCommandRunner runner(processes, clock, UiWait{});
    EXPECT_EQ(runner.run(GetParam().commandLine), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(RealCommands, ShellCommandRunnerTest, testing::ValuesIn(kCommandCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A program started with its arguments sees each as given: quotes, blanks
// and semicolons reach it as text, and no shell runs them.
TEST(ShellCommandRunnerProgram, ArgumentsArriveAsTheyAreWithoutAShell) {
    ShellProcessRunner processes;
    SystemClock clock;
    ShellCommandRunner runner(processes, clock, UiWait{});
    EXPECT_EQ(
        runner.runProgram({"/usr/bin/printf", "%s|", "a';echo hacked;'", "two words", "$HOME"}),
        "a';echo hacked;'|two words|$HOME|");
    EXPECT_EQ(runner.runProgram({"/no/such/program"}), "Error Code: (tDos1)");
    EXPECT_EQ(runner.runProgram({}), "Error Code: (tDos1)");
}

TEST(ShellCommandRunnerErrors, AShellThatCannotStartGivesTheStartErrorText) {
    ShellProcessRunner processes("/no/such/shell");
    SystemClock clock;
    ShellCommandRunner runner(processes, clock, UiWait{});
    EXPECT_EQ(runner.run("echo hello"), "Error Code: (tDos1)");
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
    std::unique_ptr<RunningProcess> startProgram(const std::vector<std::string>&) override {
        return std::make_unique<UnreadableProcess>();
    }
};

TEST(ShellCommandRunnerErrors, OutputThatCannotBeReadGivesTheReadErrorText) {
    UnreadableRunner processes;
    SystemClock clock;
    ShellCommandRunner runner(processes, clock, UiWait{});
    EXPECT_EQ(runner.run("anything"), "Error Code: (tDos2)");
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
        EXPECT_EQ(runner.run("echo before; sleep 30; echo after"), "before") << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.what;
        EXPECT_GE(steps, 1) << c.what;
    }
}

// What /proc tells of a process: its parent, and whether it still runs (a
// zombie has ended, whoever reaps it).
struct ProcessInfo {
    int parent = 0;
    bool running = false;
};

ProcessInfo processInfo(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return {};
    // "pid (name) state ppid ...": the name may hold spaces and brackets.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    char state = 0;
    ProcessInfo info;
    rest >> state >> info.parent;
    info.running = state != 'Z' && state != 'X';
    return info;
}

std::string commandLineOf(int pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return text;
}

std::vector<int> allPids() {
    std::vector<int> pids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") == std::string::npos)
            pids.push_back(std::stoi(name));
    }
    return pids;
}

// The shell running the command line that holds marker, and its children.
std::set<int> commandProcesses(const std::string& marker) {
    std::set<int> found;
    for (int pid : allPids())
        if (pid != ::getpid() && commandLineOf(pid).find(marker) != std::string::npos)
            found.insert(pid);
    for (int pid : allPids())
        if (found.count(processInfo(pid).parent) != 0)
            found.insert(pid);
    return found;
}

// A command given up on ends with everything it started, background
// children included, whether the wait limit ran out or the program quits.
TEST(ShellCommandRunnerWait, AGivenUpCommandEndsWithAllItsChildren) {
    struct Case {
        const char* what;
        bool quit;
        std::uint64_t limitMs;
    };
    for (const Case& c : {Case{"wait limit", false, 600},
                          Case{"quitting", true, ShellCommandRunner::kDefaultWaitLimitMs}}) {
        const std::string marker = "tally-group-" + std::to_string(::getpid()) + "-" + c.what;
        ShellProcessRunner processes;
        SystemClock clock;
        std::set<int> seen;
        int steps = 0;
        UiWait wait;
        wait.processEventsOnce = [&] {
            ++steps;
            for (int pid : commandProcesses(marker))
                seen.insert(pid);
        };
        // Quits once the whole command is up (or after about ten seconds).
        wait.quitting = [&] { return c.quit && (seen.size() >= 3 || steps > 200); };
        ShellCommandRunner runner(processes, clock, wait);
        runner.setWaitLimitMs(c.limitMs);

        runner.run("sleep 300 & sleep 300; : " + marker);
        // The shell and its two sleeps were seen running.
        EXPECT_GE(seen.size(), 3u) << c.what;
        const auto anyLeft = [&] {
            for (int pid : seen)
                if (processInfo(pid).running)
                    return true;
            return false;
        };
        EXPECT_TRUE(test::pollUntil([&] { return !anyLeft(); }, std::chrono::seconds(5))) << c.what;
        for (int pid : seen)
            if (processInfo(pid).running)
                ::kill(pid, SIGKILL); // leave nothing behind for the next case
    }
}

TEST(ShellCommandRunnerWait, WindowEventsRunWhileTheCommandRuns) {
    ShellProcessRunner processes;
    SystemClock clock;
    int steps = 0;
    UiWait wait;
    wait.processEventsOnce = [&steps] { ++steps; };
    ShellCommandRunner runner(processes, clock, wait);
    EXPECT_EQ(runner.run("sleep 0.4; echo done"), "done");
    EXPECT_GE(steps, 3); // one step per 50 ms at most
}

} // namespace
} // namespace tally
