#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tally {

// One command started by a ProcessRunner. Destroying it ends the command if
// it is still running.
class RunningProcess {
public:
    virtual ~RunningProcess() = default;

    // Waits at most milliseconds for the command to end; true once it has
    // ended. Returns at once when it has ended already (0 only looks).
    virtual bool waitForEnd(int milliseconds) = 0;

    // Ends the command now; what it wrote so far stays readable.
    virtual void kill() = 0;

    // Everything the command wrote to standard output, as bytes; nothing when
    // the output could not be read.
    virtual std::optional<std::string> takeOutput() = 0;
};

// Runs commands without a window. Standard output is captured privately
// (never through a shared file); standard error and standard input are not
// connected.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;

    // A command line through the system shell; nothing when the shell itself
    // could not be started.
    virtual std::unique_ptr<RunningProcess> start(const std::string& commandLine) = 0;
    // A program and its arguments as they are, no shell; nothing when it
    // could not be started.
    virtual std::unique_ptr<RunningProcess>
    startProgram(const std::vector<std::string>& arguments) = 0;
};

} // namespace tally
