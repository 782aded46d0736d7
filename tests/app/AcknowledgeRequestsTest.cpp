// "tallylamp --ack NAME" against the running program's watcher, both for real
// in a private folder: the command on a thread of its own, the watcher on this
// thread's event loop, as in the two processes.
#include "app/AcknowledgeRequests.h"

#include "app/AcknowledgeCommand.h"
#include "app/AcknowledgeFolder.h"
#include "fakes/EventLoopUntil.h"
#include "fakes/FakeEnvironment.h"
#include "fakes/TemporaryFolder.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tally {
namespace {

using Outcome = AcknowledgeRequests::Outcome;

// Each test gets a fresh temporary folder named as XDG_RUNTIME_DIR in a fake environment, so the
// command and the watcher resolve the same private folder; outcomes_ scripts the watcher's
// answers, while asked_ and log_ record what it was asked and what it logged.
class AcknowledgeTest : public ::testing::Test {
protected:
    AcknowledgeTest() {
        // The watcher's notifier and timer need this thread's dispatcher.
        test::prepareEventLoop();
        // Both AcknowledgeFolder::prepare and the command find the folder through this variable;
        // the last checks of TheFolderIsThisUsersAloneOrRefused erase it to make prepare fail.
        environment_.variables["XDG_RUNTIME_DIR"] = runtime_.path().string();
    }

    std::string folder() const { return runtime_.pathOf(AcknowledgeFolder::kFolderName); }

    // The watcher over a made folder, answering from outcomes_.
    std::unique_ptr<AcknowledgeRequests> watch() {
        std::string error;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void; a failed prepare is reported and the watcher is still built.
        EXPECT_TRUE(AcknowledgeFolder::prepare(environment_, error)) << error;
        return std::make_unique<AcknowledgeRequests>(
            folder(),
            [this](const std::string& name) {
                asked_.push_back(name);
                const auto found = outcomes_.find(name);
                return found == outcomes_.end() ? AcknowledgeRequests::Result{Outcome::NoSuchDevice}
                                                : found->second;
            },
            [this](const std::string& line) { log_.push_back(line); });
    }

    // exitCode stays -1 unless the command thread sets it; out and errors hold what the command
    // printed to its two streams.
    struct Run {
        int exitCode = -1;
        std::string out;
        std::string errors;
    };

    // The command, while this thread's event loop serves the watcher.
    Run ack(const std::string& name, int waitMs = AcknowledgeCommand::kAnswerWaitMs) {
        Run run;
        std::atomic<bool> done{false};
        // The command blocks while it waits for an answer, so it runs on its own thread while this
        // thread's event loop lets the watcher see the request and reply.
        std::thread command([&] {
            std::ostringstream out;
            std::ostringstream errors;
            run.exitCode = AcknowledgeCommand::run(name, environment_, out, errors, waitMs);
            run.out = out.str();
            run.errors = errors.str();
            // done is atomic because the command thread writes it while runEventsUntil polls it
            // from this thread.
            done = true;
        });
        // The result of runEventsUntil is ignored: if 20 s pass, join still waits for the command,
        // and the checks on run then fail instead.
        test::runEventsUntil([&] { return done.load(); }, std::chrono::seconds(20));
        // The fields of run are read only after join, which orders them after the command thread's
        // writes.
        command.join();
        return run;
    }

    // Lists only the top level of the folder, in the iterator's unspecified order; callers compare
    // the list only against an empty one.
    std::vector<std::string> leftInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    test::TemporaryFolder runtime_;
    test::FakeEnvironment environment_;
    std::map<std::string, AcknowledgeRequests::Result> outcomes_;
    std::vector<std::string> asked_;
    std::vector<std::string> log_;
};

// One scripted answer and what the command should print and return for it: exit code, standard
// output and error text.
struct AnswerCase {
    AcknowledgeRequests::Result result;
    int exitCode;
    std::string out;
    std::string errors;
};

TEST_F(AcknowledgeTest, TheCommandPrintsTheProgramsAnswerWithItsExitCode) {
    const std::map<std::string, AnswerCase> cases = {
        {"ROUTER", {{Outcome::Acknowledged}, 0, "ROUTER acknowledged\n", ""}},
        {"NAS",
         {{Outcome::AlreadyAcknowledged, "2026-12-14 09:05"},
          0,
          "NAS acknowledged at 2026-12-14 09:05\n",
          ""}},
        {"PRINTER", {{Outcome::NotFailing}, 1, "", "tallylamp: PRINTER is not failing\n"}},
        {"NOPE", {{Outcome::NoSuchDevice}, 1, "", "tallylamp: no device named NOPE\n"}},
        {"Caf\xC3\xA9 2", {{Outcome::Acknowledged}, 0, "Caf\xC3\xA9 2 acknowledged\n", ""}},
    };
    // NoSuchDevice cases are left out of outcomes_ so that the watcher's fallback answers them,
    // covering the branch for an unknown name.
    for (const auto& [name, expected] : cases)
        if (expected.result.outcome != Outcome::NoSuchDevice)
            outcomes_[name] = expected.result;
    // One watcher serves every case in turn, so each request must be removed and answered before
    // the next command runs.
    const auto watcher = watch();
    // std::map yields the cases in key order, and SCOPED_TRACE tags any failure with the case's
    // name.
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        const Run run = ack(name);
        EXPECT_EQ(run.exitCode, expected.exitCode);
        EXPECT_EQ(run.out, expected.out);
        EXPECT_EQ(run.errors, expected.errors);
    }
    // Five cases give five questions, so each request reached the answer callback exactly once.
    EXPECT_EQ(asked_.size(), cases.size());
    // Requests and answers are all gone once read.
    EXPECT_EQ(leftInFolder(), std::vector<std::string>{});
}

// No watcher is made, so nothing answers; the 300 ms wait keeps the test short before the command
// gives up.
TEST_F(AcknowledgeTest, WithoutARunningProgramTheCommandSaysSoAndTakesItsRequestBack) {
    std::string error;
    ASSERT_TRUE(AcknowledgeFolder::prepare(environment_, error));
    const Run run = ack("ROUTER", 300);
    EXPECT_EQ(run.exitCode, AcknowledgeCommand::kNoProgramExitCode);
    EXPECT_EQ(run.errors, "tallylamp: no running program answered\n");
    EXPECT_EQ(leftInFolder(), std::vector<std::string>{});
}

TEST_F(AcknowledgeTest, ARequestLeftBeforeTheProgramStartedIsAnsweredAtOnce) {
    std::string error;
    ASSERT_TRUE(AcknowledgeFolder::prepare(environment_, error));
    // The request exists before the watcher is constructed, so the watcher must scan what is
    // already there, not only react to later changes.
    ASSERT_TRUE(AcknowledgeFolder::writeAtomically(folder(), "request-early", "ROUTER\n"));
    outcomes_["ROUTER"] = {Outcome::Acknowledged};
    const auto watcher = watch();
    // The answer file carries the request's suffix: request-early is answered in answer-early.
    ASSERT_TRUE(
        test::runEventsUntil([&] { return std::filesystem::exists(folder() + "/answer-early"); },
                             std::chrono::seconds(5)));
    std::string refusal;
    // An answer holds the exit code on its first line and the text on the following lines, the
    // same text the command prints in the first test.
    EXPECT_EQ(AcknowledgeFolder::readOwnFile(folder() + "/answer-early", refusal),
              "0\nROUTER acknowledged\n");
}

// Each hostile request is refused without harm: nothing is acknowledged,
// nothing outside the folder is touched, the watcher goes on answering.
TEST_F(AcknowledgeTest, HostileRequestsAreRefusedAndTheNextOneIsStillAnswered) {
    const auto watcher = watch();
    // The secret file lies outside the folder and holds a name that would be acknowledged, so
    // following the link would show up in asked_.
    const std::string outside = runtime_.pathOf("secret");
    runtime_.write("secret", "ROUTER\n");
    outcomes_["ROUTER"] = {Outcome::Acknowledged};
    ASSERT_EQ(::symlink(outside.c_str(), (folder() + "/request-link").c_str()), 0);
    // A FIFO cannot be read like a file: a blocking open for reading waits for a writer, so it
    // must be refused before it is opened.
    ASSERT_EQ(::mkfifo((folder() + "/request-fifo").c_str(), 0600), 0);
    // 1 << 20 is 1048576 bytes, far above the 1024-byte limit in the expected log line.
    runtime_.write("tallylamp/request-huge", std::string(1 << 20, 'A'));
    runtime_.write("tallylamp/request-garbage", std::string("\x1b[2J\xff\x01", 6));
    // The log cuts the 200-character suffix: "request-" plus 92 letters is 100 characters,
    // followed by "...".
    runtime_.write("tallylamp/request-" + std::string(200, 'n'), "ROUTER\n");
    // Waits for the four refusals and for the garbage name to be asked; either may come first.
    ASSERT_TRUE(test::runEventsUntil([&] { return log_.size() >= 4 && !asked_.empty(); },
                                     std::chrono::seconds(10)));

    const std::vector<std::string> expected = {
        "WARNING: ACKNOWLEDGE: request-fifo refused (not a regular file)",
        "WARNING: ACKNOWLEDGE: request-huge refused (larger than 1024 bytes)",
        "WARNING: ACKNOWLEDGE: request-link refused (a symbolic link)",
        "WARNING: ACKNOWLEDGE: request-" + std::string(92, 'n') +
            "... refused (its name is too long)"};
    // Sorted, because the order in which the watcher meets the files is not fixed.
    std::vector<std::string> logged = log_;
    std::sort(logged.begin(), logged.end());
    EXPECT_EQ(logged, expected);
    // The garbage is a name like any other: the program says it has no such device.
    EXPECT_EQ(asked_, std::vector<std::string>{std::string("\x1b[2J\xff\x01", 6)});
    // The link's target is neither changed nor taken as a request, since asked_ holds only the
    // garbage name.
    EXPECT_EQ(runtime_.read("secret"), "ROUTER\n");

    // The watcher keeps answering after the refusals.
    const Run run = ack("ROUTER");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.out, "ROUTER acknowledged\n");
}

TEST_F(AcknowledgeTest, TheFolderIsThisUsersAloneOrRefused) {
    std::string error;
    const auto made = AcknowledgeFolder::prepare(environment_, error);
    ASSERT_TRUE(made) << error;
    struct stat status {};
    ASSERT_EQ(::stat(made->c_str(), &status), 0);
    // prepare creates the folder for its owner alone: read, write and search, and nothing for
    // group or others.
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    ::chmod(made->c_str(), 0770);
    EXPECT_FALSE(AcknowledgeFolder::prepare(environment_, error));
    EXPECT_EQ(error, *made + " is not used: others may write to it");
    // The command runs its own prepare and stops with the same message behind its prefix; the 100
    // ms wait is never reached.
    const Run refused = ack("ROUTER", 100);
    EXPECT_EQ(refused.exitCode, AcknowledgeCommand::kFolderRefusedExitCode);
    EXPECT_EQ(refused.errors, "tallylamp: cannot reach a running program: " + *made +
                                  " is not used: others may write to it\n");

    // Only root may give the folder to another uid, so this part runs only as root.
    if (::geteuid() == 0) {
        ::chmod(made->c_str(), 0700);
        ASSERT_EQ(::chown(made->c_str(), 65534, 65534), 0);
        EXPECT_FALSE(AcknowledgeFolder::prepare(environment_, error));
        EXPECT_EQ(error, *made + " is not used: it belongs to another user");
    }
    environment_.variables.erase("XDG_RUNTIME_DIR");
    EXPECT_FALSE(AcknowledgeFolder::prepare(environment_, error));
    EXPECT_EQ(error, "XDG_RUNTIME_DIR is not set to a folder");
}

// Root can leave a file of another user in the folder: it is neither read
// nor removed, and told once.
TEST_F(AcknowledgeTest, AnotherUsersRequestIsLeftAloneAndToldOnce) {
    // The watcher must be unable to remove a file owned by someone else, so this needs a root
    // chown.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    const auto watcher = watch();
    const std::string path = folder() + "/request-theirs";
    runtime_.write("tallylamp/request-theirs", "ROUTER\n");
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    // Two scans give a single log line: the refusal is reported once per file, not once per scan.
    watcher->scan();
    watcher->scan();
    EXPECT_EQ(log_, std::vector<std::string>{
                        "WARNING: ACKNOWLEDGE: request-theirs refused (another user's file)"});
    EXPECT_TRUE(asked_.empty());
    EXPECT_TRUE(std::filesystem::exists(path));
}

// Covers an empty name, a comma, a newline and 256 characters; the wait of 0 does not matter
// because refusal comes first.
TEST(AcknowledgeCommandTest, RefusesWhatIsNoDeviceNameBeforeWritingAnything) {
    test::FakeEnvironment environment;
    for (const std::string& name :
         std::vector<std::string>{"", "A,B", "A\nB", std::string(256, 'x')}) {
        std::ostringstream out;
        std::ostringstream errors;
        EXPECT_EQ(AcknowledgeCommand::run(name, environment, out, errors, 0),
                  AcknowledgeCommand::kRefusedExitCode);
        EXPECT_NE(errors.str().find("--ack needs a device name"), std::string::npos);
    }
}

} // namespace
} // namespace tally
