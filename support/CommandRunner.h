#pragma once

#include <string>

namespace tally {

// Runs one command line and returns what it wrote to standard output.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    virtual std::string run(const std::string& commandLine) = 0;
};

} // namespace tally
