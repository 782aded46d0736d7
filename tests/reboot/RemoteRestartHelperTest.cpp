#include "fakes/TemporaryFolder.h"
#include "support/ShellQuote.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tally {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

struct HelperRun {
    std::string output;
    int status = -1;
};

// Runs the installed helper with the given arguments (each quoted for the
// shell) and environment assignments; returns standard output and exit status.
HelperRun runHelper(const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment = {}) {
    std::string command = "env";
    for (const std::string& assignment : environment)
        command += " " + shellQuote(assignment);
    command += " " + shellQuote(TALLY_TEST_HELPER);
    for (const std::string& argument : arguments)
        command += " " + shellQuote(argument);
    command += " 2>&1";
    HelperRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        run.output += buffer;
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

void writeExecutable(const test::TemporaryFolder& folder, const std::string& name,
                     const std::string& script) {
    folder.write(name, script);
    std::filesystem::permissions(folder.pathOf(name), std::filesystem::perms::owner_all);
}

struct BadArgumentsCase {
    std::vector<std::string> arguments;
    std::string message;
};

TEST(RemoteRestartHelperTest, BadArgumentsAreRefusedWithOneLine) {
    const std::vector<BadArgumentsCase> cases = {
        {{}, "only restarting (-r) is supported"},
        {{"-r", "-f"}, "no computer given (-m)"},
        {{"-r", "-m"}, "-m needs a computer name"},
        {{"-r", "-m", "\\\\Mail", "-c"}, "-c needs a comment"},
        {{"-r", "-x", "-m", "\\\\Mail"}, "unknown argument: -x"},
        {{"-r", "-m", "Mail"}, "computer name must begin with \\\\: Mail"},
        {{"-r", "-m", "\\\\"}, "not a valid computer name"},
        {{"-r", "-m", "\\\\-oProxyCommand=touch /tmp/x"}, "not a valid computer name"},
        {{"-r", "-m", "\\\\mail;reboot"}, "not a valid computer name"},
    };
    for (const auto& c : cases) {
        const HelperRun run = runHelper(c.arguments);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_THAT(run.output, StartsWith("remote-restart: " + c.message)) << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
}

TEST(RemoteRestartHelperTest, UnknownComputerIsReportedWithOneOrTwoBackslashes) {
    for (const std::string name : {"\\\\nosuchhost.invalid", "\\nosuchhost.invalid"}) {
        const HelperRun run =
            runHelper({"-r", "-f", "-m", name, "-c", "TallyLamp Restart Requested."});
        EXPECT_EQ(run.status, 3);
        EXPECT_THAT(run.output, StartsWith("remote-restart: cannot restart "
                                           "\\\\nosuchhost.invalid: unknown computer"));
    }
}

TEST(RemoteRestartHelperTest, ComputerThatDoesNotAnswerIsReportedAfterTheTimeOut) {
    // Accepts connections but never says a word.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    test::TemporaryFolder folder;
    folder.write("ssh_config", "Port " + std::to_string(ntohs(address.sin_port)) + "\n");
    const HelperRun run = runHelper(
        {"-r", "-f", "-m", "\\\\127.0.0.1", "-c", "x"},
        {"TALLY_RESTART_TIMEOUT=1", "TALLY_RESTART_SSH_CONFIG=" + folder.pathOf("ssh_config")});
    ::close(listener);
    EXPECT_EQ(run.status, 3);
    EXPECT_THAT(run.output,
                StartsWith("remote-restart: cannot restart \\\\127.0.0.1: not reachable"));
}

struct FakeSshCase {
    std::vector<std::string> environment;
    std::string comment;
    std::string sshStatus;
    std::string sshError;
    std::string expectedArguments;
    int expectedStatus;
    std::string expectedOutput;
};

TEST(RemoteRestartHelperTest, PassesBatchModeTimeOutAndQuotedCommentToSsh) {
    const std::string defaultCall = "-n\n-o\nBatchMode=yes\n-o\nConnectTimeout=10\n--\nMail\n"
                                    "sudo -n shutdown -r now 'TallyLamp Restart Requested.'\n";
    const std::vector<FakeSshCase> cases = {
        {{}, "TallyLamp Restart Requested.", "0", "", defaultCall, 0, ""},
        {{"TALLY_RESTART_TIMEOUT=3", "TALLY_RESTART_USER=admin",
          "TALLY_RESTART_COMMAND=/usr/local/sbin/restart-now"},
         "it's time; reboot",
         "0",
         "",
         "-n\n-o\nBatchMode=yes\n-o\nConnectTimeout=3\n-l\nadmin\n--\nMail\n"
         "/usr/local/sbin/restart-now 'it'\\''s time; reboot'\n",
         0,
         ""},
        {{},
         "TallyLamp Restart Requested.",
         "255",
         "ssh: connect to host Mail port 22: Connection timed out",
         defaultCall,
         3,
         "remote-restart: cannot restart \\\\Mail: not reachable (ssh: connect to host Mail port "
         "22: Connection timed out)\n"},
        {{},
         "TallyLamp Restart Requested.",
         "255",
         "root@Mail: Permission denied (publickey).",
         defaultCall,
         3,
         "remote-restart: cannot restart \\\\Mail: access denied (root@Mail: Permission denied "
         "(publickey).)\n"},
        {{},
         "TallyLamp Restart Requested.",
         "1",
         "sudo: a password is required",
         defaultCall,
         4,
         "remote-restart: \\\\Mail refused the restart (exit status 1): sudo: a password is "
         "required\n"},
    };
    for (const auto& c : cases) {
        test::TemporaryFolder folder;
        writeExecutable(folder, "ssh",
                        "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + shellQuote(folder.pathOf("args")) +
                            "\necho 'remote output' \necho " + shellQuote(c.sshError) +
                            " >&2\nexit " + c.sshStatus + "\n");
        std::vector<std::string> environment = c.environment;
        environment.push_back("PATH=" + folder.path().string() + ":/usr/bin:/bin");
        const HelperRun run =
            runHelper({"-r", "-f", "-m", "\\\\Mail", "-c", c.comment}, environment);
        EXPECT_EQ(folder.read("args"), c.expectedArguments);
        EXPECT_EQ(run.status, c.expectedStatus);
        EXPECT_EQ(run.output, c.expectedOutput);
    }
}

} // namespace
} // namespace tally
