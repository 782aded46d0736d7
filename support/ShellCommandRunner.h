#pragma once

#include "support/CommandRunner.h"
#include "support/UiWait.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tally {

class Clock;
class ProcessRunner;
class RunningProcess;

// Runs a command line through the shell, hidden, and waits for it while the
// user interface keeps running. The result is its standard output with the
// lines joined by CR LF and no break after the last one, or one of the two
// error texts. Standard error is not part of the result.
class ShellCommandRunner : public CommandRunner {
public:
    static constexpr const char* kStartErrorText = "Error Code: (tDos1)";
    static constexpr const char* kReadErrorText = "Error Code: (tDos2)";
    // 25000 one-second steps: a command is given up on after about seven hours.
    static constexpr std::uint64_t kDefaultWaitLimitMs = 25'000ULL * 1000ULL;
    // How long one step waits for the command before the window events run again.
    static constexpr int kStepMs = 50;

    ShellCommandRunner(ProcessRunner& processes, const Clock& clock, UiWait wait)
        : processes_(processes), clock_(clock), wait_(std::move(wait)) {}

    // Ends as soon as the command has ended, the program is quitting, or the
    // wait limit is reached; a command still running then is ended, and what
    // it wrote so far is returned.
    std::string run(const std::string& commandLine) override;
    std::string runProgram(const std::vector<std::string>& arguments) override;

    void setWaitLimitMs(std::uint64_t milliseconds) { waitLimitMs_ = milliseconds; }

    // Output bytes as lines (LF or CR LF ends) joined with CR LF.
    static std::string joinLines(const std::string& output);

private:
    std::string waitFor(std::unique_ptr<RunningProcess> process);

    ProcessRunner& processes_;
    const Clock& clock_;
    UiWait wait_;
    std::uint64_t waitLimitMs_ = kDefaultWaitLimitMs;
};

} // namespace tally
