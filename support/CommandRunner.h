#pragma once

#include <string>
#include <vector>

namespace tally {

// Runs one command and returns what it wrote to standard output.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // The user's own command line, through the shell.
    virtual std::string run(const std::string& commandLine) = 0;
    // The program's own commands: the program and its arguments, no shell.
    virtual std::string runProgram(const std::vector<std::string>& arguments) = 0;
};

} // namespace tally
