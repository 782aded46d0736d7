#pragma once

#include <memory>
#include <optional>
#include <string>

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

// Runs command lines through the system shell without a window. Standard
// output is captured privately (never through a shared file); standard error
// and standard input are not connected.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;

    // Nothing when the shell itself could not be started.
    virtual std::unique_ptr<RunningProcess> start(const std::string& commandLine) = 0;
};

} // namespace tally
