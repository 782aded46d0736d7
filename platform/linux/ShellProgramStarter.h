#pragma once

#include "platform/ProgramStarter.h"

namespace tally {

// Runs a command line with /bin/sh -c, or a program with its arguments
// directly, in a session of its own with input from /dev/null, and returns
// as soon as it has started; it is not waited for and leaves no zombie
// behind.
class ShellProgramStarter : public ProgramStarter {
public:
    bool startDetached(const std::string& commandLine) override;
    bool startProgramDetached(const std::vector<std::string>& arguments) override;
};

} // namespace tally
