/*
 * Runs the built remote-restart helper at TALLY_TEST_HELPER as a real process through the shell
 * and checks its exit status and one-line messages. Bad arguments exit 2, an unknown or
 * unreachable computer exits 3, and a far side that refuses exits 4. A fake ssh script placed
 * first on PATH records the exact ssh arguments. A throwaway sshd on loopback lets two tests
 * restart end to end, one of them through the reboot schedule and the real program starter. Those
 * two skip themselves with the reason start returns.
 */
#include "fakes/AlertBench.h"
#include "fakes/PollUntil.h"
#include "fakes/TemporaryFolder.h"
#include "platform/linux/ShellProgramStarter.h"
#include "support/ShellQuote.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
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

// Handed to posix_spawn so that the server inherits this process's environment.
extern char** environ;

namespace tally {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// status stays -1 when popen fails or the helper does not exit normally.
struct HelperRun {
    std::string output;
    int status = -1;
};

// Runs the installed helper with the given arguments (each quoted for the
// shell) and environment assignments; returns standard output and exit status.
HelperRun runHelper(const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment = {}) {
    // Appended word by word: GCC 12 misreads " " + text at -O3 as
    // overlapping copies (-Wrestrict).
    std::string command = "env";
    // Each word is quoted, so spaces, semicolons and quotes reach env as one argument. env then
    // applies the NAME=value words before starting the helper.
    const auto addWord = [&command](const std::string& word) {
        command += ' ';
        command += shellQuote(word);
    };
    for (const std::string& assignment : environment)
        addWord(assignment);
    addWord(TALLY_TEST_HELPER);
    for (const std::string& argument : arguments)
        addWord(argument);
    // Standard error joins the pipe, so output holds the helper's messages whichever stream they
    // go to.
    command += " 2>&1";
    HelperRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[256];
    // fgets reads at most 255 bytes at a time; appending every chunk keeps longer lines whole.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        run.output += buffer;
    const int status = ::pclose(pipe);
    // A helper killed by a signal also yields -1, so it can never pass for an exit status.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

void writeExecutable(const test::TemporaryFolder& folder, const std::string& name,
                     const std::string& script) {
    folder.write(name, script);
    // owner_all gives the owner read, write and execute, which is all the test process needs to
    // run its own file.
    std::filesystem::permissions(folder.pathOf(name), std::filesystem::perms::owner_all);
}

struct BadArgumentsCase {
    std::vector<std::string> arguments;
    std::string message;
};

TEST(RemoteRestartHelperTest, BadArgumentsAreRefusedWithOneLine) {
    // Every case must exit 2 with one line naming the helper. A name starting with a dash or
    // holding a semicolon is refused as invalid before any ssh call.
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
        // Rebuilt only to label failures with the command as it would be typed.
        std::string line = "remote-restart";
        for (const std::string& argument : c.arguments)
            line += " " + argument;
        SCOPED_TRACE(line);
        const HelperRun run = runHelper(c.arguments);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_THAT(run.output, StartsWith("remote-restart: " + c.message)) << run.output;
        // Exactly one newline proves the message is a single line.
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
}

TEST(RemoteRestartHelperTest, UnknownComputerIsReportedWithOneOrTwoBackslashes) {
    // One leading backslash is accepted as well as two, and both report the name with two. Names
    // under .invalid never resolve.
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
    // The zeroed address asks for port 0, so the kernel picks a free port; getsockname then reads
    // back which one.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    // Connections complete in the kernel while nothing ever reads from them, so ssh connects but
    // never receives a greeting.
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    test::TemporaryFolder folder;
    // The configuration given to the helper sends every host to that port, so loopback reaches the
    // silent listener.
    folder.write("ssh_config", "Port " + std::to_string(ntohs(address.sin_port)) + "\n");
    // A one-second timeout keeps the wait short; the helper then reports not reachable and exits
    // 3.
    const HelperRun run = runHelper(
        {"-r", "-f", "-m", "\\\\127.0.0.1", "-c", "x"},
        {"TALLY_RESTART_TIMEOUT=1", "TALLY_RESTART_SSH_CONFIG=" + folder.pathOf("ssh_config")});
    ::close(listener);
    EXPECT_EQ(run.status, 3);
    EXPECT_THAT(run.output,
                StartsWith("remote-restart: cannot restart \\\\127.0.0.1: not reachable"));
}

// Each case holds the helper's environment, and the exit status and stderr line the fake ssh
// gives. It also holds the arguments ssh must receive, one per line, and the helper's expected
// status and output.
struct FakeSshCase {
    const char* name;
    std::vector<std::string> environment;
    std::string comment;
    std::string sshStatus;
    std::string sshError;
    std::string expectedArguments;
    int expectedStatus;
    std::string expectedOutput;
};

TEST(RemoteRestartHelperTest, PassesBatchModeTimeOutAndQuotedCommentToSsh) {
    // By default ssh gets -n, batch mode and a 10-second connect timeout. Then comes -- so the
    // host cannot be read as an option, then the host without backslashes, then the remote command
    // with the comment single-quoted.
    const std::string defaultCall = "-n\n-o\nBatchMode=yes\n-o\nConnectTimeout=10\n--\nMail\n"
                                    "sudo -n shutdown -r now 'TallyLamp Restart Requested.'\n";
    // A quote in the comment is closed, escaped and reopened, so the far shell still sees one
    // argument. When both timeout variables are set, the longer-prefixed one wins: 4 over 3. ssh
    // status 255 exits 3 as not reachable or access denied, depending on ssh's message. Any other
    // nonzero status exits 4 with the far side's error.
    const std::vector<FakeSshCase> cases = {
        {"defaults", {}, "TallyLamp Restart Requested.", "0", "", defaultCall, 0, ""},
        {"time-out, user, command and a quote from the environment",
         {"TALLY_RESTART_TIMEOUT=3", "TALLY_RESTART_USER=admin",
          "TALLY_RESTART_COMMAND=/usr/local/sbin/restart-now"},
         "it's time; reboot",
         "0",
         "",
         "-n\n-o\nBatchMode=yes\n-o\nConnectTimeout=3\n-l\nadmin\n--\nMail\n"
         "/usr/local/sbin/restart-now 'it'\\''s time; reboot'\n",
         0,
         ""},
        {"the TALLYLAMP_ names, which win over the older ones",
         {"TALLYLAMP_RESTART_TIMEOUT=4", "TALLY_RESTART_TIMEOUT=3", "TALLYLAMP_RESTART_USER=ops",
          "TALLYLAMP_RESTART_COMMAND=/sbin/rb"},
         "c",
         "0",
         "",
         "-n\n-o\nBatchMode=yes\n-o\nConnectTimeout=4\n-l\nops\n--\nMail\n/sbin/rb 'c'\n",
         0,
         ""},
        {"host not reachable",
         {},
         "TallyLamp Restart Requested.",
         "255",
         "ssh: connect to host Mail port 22: Connection timed out",
         defaultCall,
         3,
         "remote-restart: cannot restart \\\\Mail: not reachable (ssh: connect to host Mail port "
         "22: Connection timed out)\n"},
        {"access denied",
         {},
         "TallyLamp Restart Requested.",
         "255",
         "root@Mail: Permission denied (publickey).",
         defaultCall,
         3,
         "remote-restart: cannot restart \\\\Mail: access denied (root@Mail: Permission denied "
         "(publickey).)\n"},
        {"restart refused",
         {},
         "TallyLamp Restart Requested.",
         "1",
         "sudo: a password is required",
         defaultCall,
         4,
         "remote-restart: \\\\Mail refused the restart (exit status 1): sudo: a password is "
         "required\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder folder;
        // The fake writes its arguments to args and prints a line on stdout, which the expected
        // outputs show the helper never passes on. It then writes the case's error to stderr and
        // exits with the case's status.
        writeExecutable(folder, "ssh",
                        "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + shellQuote(folder.pathOf("args")) +
                            "\necho 'remote output' \necho " + shellQuote(c.sshError) +
                            " >&2\nexit " + c.sshStatus + "\n");
        std::vector<std::string> environment = c.environment;
        // The folder comes first on PATH, so the helper finds the fake ssh before any real one.
        environment.push_back("PATH=" + folder.path().string() + ":/usr/bin:/bin");
        const HelperRun run =
            runHelper({"-r", "-f", "-m", "\\\\Mail", "-c", c.comment}, environment);
        EXPECT_EQ(folder.read("args"), c.expectedArguments);
        EXPECT_EQ(run.status, c.expectedStatus);
        EXPECT_EQ(run.output, c.expectedOutput);
    }
}

// A throwaway SSH server on 127.0.0.1 that lets root in with a throwaway key,
// and the client configuration that reaches it as "testhost".
class LocalSshServer {
public:
    static constexpr const char* kServer = "/usr/sbin/sshd";

    // Empty when the server runs; otherwise why it cannot.
    std::string start() {
        // Root is needed because the client logs in as root; every early return becomes the skip
        // reason.
        if (::geteuid() != 0)
            return "needs root to run an SSH server that logs in as root";
        if (!std::filesystem::exists(kServer))
            return "no SSH server installed (openssh-server)";
        // Both keys are generated fresh, without passphrases, in this server's temporary folder.
        for (const char* key : {"host_key", "client_key"}) {
            const std::string keygen =
                "ssh-keygen -q -t ed25519 -N '' -f " + shellQuote(folder_.pathOf(key));
            if (std::system(keygen.c_str()) != 0)
                return "ssh-keygen failed";
        }
        // The client's public key is the only key allowed to log in.
        folder_.write("authorized_keys", folder_.read("client_key.pub"));
        const int port = freePort();
        // StrictModes no accepts key files in the temporary folder whatever its permissions, and
        // PidFile none keeps the server from writing a pid file.
        folder_.write("sshd_config", "Port " + std::to_string(port) +
                                         "\nListenAddress 127.0.0.1\nHostKey " +
                                         folder_.pathOf("host_key") + "\nAuthorizedKeysFile " +
                                         folder_.pathOf("authorized_keys") +
                                         "\nStrictModes no\nPasswordAuthentication no\n"
                                         "KbdInteractiveAuthentication no\nUsePAM no\n"
                                         "PidFile none\nPermitRootLogin prohibit-password\n");
        // testhost maps to the server's port and client key. The empty known-hosts file and
        // disabled strict checking accept the fresh host key without any prompt.
        folder_.write("ssh_config", "Host testhost\n  HostName 127.0.0.1\n  Port " +
                                        std::to_string(port) + "\n  User root\n  IdentityFile " +
                                        folder_.pathOf("client_key") +
                                        "\n  IdentitiesOnly yes\n  UserKnownHostsFile /dev/null\n"
                                        "  StrictHostKeyChecking no\n  LogLevel ERROR\n");
        std::filesystem::create_directories("/run/sshd"); // the server's own empty folder

        // posix_spawn takes mutable char* arguments, so each one lives in a string whose data()
        // stays valid through the call. -D keeps sshd in the foreground so pid_ is the server
        // itself, and -e sends its log to stderr.
        std::string program = kServer;
        std::string foreground = "-D";
        std::string logToStderr = "-e";
        std::string configOption = "-f";
        std::string config = folder_.pathOf("sshd_config");
        char* arguments[] = {program.data(),      foreground.data(), logToStderr.data(),
                             configOption.data(), config.data(),     nullptr};
        // Standard error goes to sshd.log, which is read back if the server never starts
        // listening.
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                           folder_.pathOf("sshd.log").c_str(),
                                           O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int spawned =
            ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, arguments, environ);
        ::posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            // A zero pid_ keeps the destructor from signalling anything.
            pid_ = 0;
            return "cannot start the SSH server";
        }
        // Tries a TCP connect every 50 ms for up to 5 s; the first success means sshd is
        // listening.
        if (test::pollUntil([&] { return accepts(port); }, std::chrono::seconds(5),
                            std::chrono::milliseconds(50)))
            return {};
        return "the SSH server did not come up: " + folder_.read("sshd.log");
    }

    // SIGTERM then waitpid: the server is stopped and reaped before folder_, which holds its keys
    // and configuration, is destroyed.
    ~LocalSshServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    const test::TemporaryFolder& folder() const { return folder_; }
    std::string clientConfig() const { return folder_.pathOf("ssh_config"); }

private:
    // Binds port 0 on loopback so the kernel assigns an unused port, reads the number with
    // getsockname, closes the socket and returns the port in host order.
    static int freePort() {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), length);
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(probe);
        return ntohs(address.sin_port);
    }

    // Makes one connect attempt and closes the socket immediately; only whether it connected
    // matters.
    static bool accepts(int port) {
        const int client = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        const bool connected =
            ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(client);
        return connected;
    }

    test::TemporaryFolder folder_;
    pid_t pid_ = 0;
};

TEST(RemoteRestartHelperTest, RestartsThroughARealSshServer) {
    LocalSshServer server;
    if (const std::string why = server.start(); !why.empty())
        GTEST_SKIP() << why;
    // The far side's restart command only writes down what it was given.
    writeExecutable(server.folder(), "record",
                    "#!/bin/sh\nprintf '%s\\n' \"$@\" > " +
                        shellQuote(server.folder().pathOf("recorded")) + "\n");
    const std::string config = "TALLY_RESTART_SSH_CONFIG=" + server.clientConfig();

    // The record script stands in for the far restart command. Success means exit 0, no output,
    // and the comment arriving as a single argument.
    const HelperRun accepted =
        runHelper({"-r", "-f", "-m", "\\\\testhost", "-c", "TallyLamp Restart Requested."},
                  {config, "TALLY_RESTART_COMMAND=" + server.folder().pathOf("record")});
    EXPECT_EQ(accepted.status, 0);
    EXPECT_EQ(accepted.output, "");
    EXPECT_EQ(server.folder().read("recorded"), "TallyLamp Restart Requested.\n");

    // This command runs in the far shell: the echo goes to stderr and false gives status 1. The
    // helper reports that as a refusal with exit 4 and the far error text.
    const HelperRun refused =
        runHelper({"-r", "-f", "-m", "\\\\testhost", "-c", "x"},
                  {config, "TALLY_RESTART_COMMAND=echo not allowed >&2; false"});
    EXPECT_EQ(refused.status, 4);
    EXPECT_EQ(refused.output,
              "remote-restart: \\\\testhost refused the restart (exit status 1): not allowed\n");
}

TEST(RemoteRestartHelperTest, ScheduledRebootReachesTheDeviceThroughTheDetachedHelper) {
    LocalSshServer server;
    if (const std::string why = server.start(); !why.empty())
        GTEST_SKIP() << why;
    // Writes to a temporary name and then renames it, so recorded appears only when complete and
    // the poll never reads half a file.
    writeExecutable(server.folder(), "record",
                    "#!/bin/sh\nprintf '%s\\n' \"$@\" > " +
                        shellQuote(server.folder().pathOf("recorded.tmp")) + "\nmv " +
                        shellQuote(server.folder().pathOf("recorded.tmp")) + " " +
                        shellQuote(server.folder().pathOf("recorded")) + "\n");
    ::setenv("TALLY_RESTART_SSH_CONFIG", server.clientConfig().c_str(), 1);
    ::setenv("TALLY_RESTART_COMMAND", server.folder().pathOf("record").c_str(), 1);

    // The helper the schedule starts reads the two variables set just above from this process's
    // environment.
    test::AlertBench bench;
    ShellProgramStarter starter;
    // The real program starter replaces the bench's recorder, so the helper actually runs.
    RebootSchedule schedule{{bench.devices,
                             bench.settings,
                             bench.clock,
                             starter,
                             bench.log,
                             bench.recorder.quietTimer,
                             bench.recorder.printer,
                             bench.recorder.notifier,
                             {}}};
    // The program folder is the helper's own directory, so the schedule's remote-restart path
    // reaches the built helper.
    schedule.setProgramFolder(std::filesystem::path(TALLY_TEST_HELPER).parent_path().string() +
                              "/");
    bench.devices.append(DeviceLine("testhost,127.0.0.1,Yes,,,Yes,03:30(MTWTFSS)"));
    bench.clock.setTime(3, 30, 0, 1);
    schedule.runRebootSchedule();

    const std::filesystem::path recorded = server.folder().pathOf("recorded");
    // runRebootSchedule returns without waiting for the helper, so the test polls up to 10 s for
    // the file. The variables are removed afterwards so later tests do not inherit them.
    test::pollUntil([&] { return std::filesystem::exists(recorded); }, std::chrono::seconds(10),
                    std::chrono::milliseconds(50));
    ::unsetenv("TALLY_RESTART_SSH_CONFIG");
    ::unsetenv("TALLY_RESTART_COMMAND");
    EXPECT_EQ(server.folder().read("recorded"), "TallyLamp Restart Requested.\n");
    // The quiet period started when the helper was launched, whatever the helper went on to
    // report.
    EXPECT_TRUE(schedule.isQuietPeriodRunning());
}

} // namespace
} // namespace tally
