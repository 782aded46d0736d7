#pragma once

#include "platform/ProcessRunner.h"

#include <string>

namespace tally {

// Runs command lines with "<shell> -c", and programs with their arguments
// directly; standard output is read through a pipe, standard error and input
// go to the null device. Each command runs in a session and process group of
// its own; ending it ends the whole group.
class ShellProcessRunner : public ProcessRunner {
public:
    explicit ShellProcessRunner(std::string shell = "/bin/sh") : shell_(std::move(shell)) {}

    std::unique_ptr<RunningProcess> start(const std::string& commandLine) override;
    std::unique_ptr<RunningProcess>
    startProgram(const std::vector<std::string>& arguments) override;

private:
    std::string shell_;
};

} // namespace tally
