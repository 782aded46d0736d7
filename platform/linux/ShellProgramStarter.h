#pragma once

#include "platform/ProgramStarter.h"

namespace tally {

// Runs a command line with /bin/sh -c in a session of its own, input from
// /dev/null, and returns as soon as the shell has been handed the command;
// the command is not waited for and leaves no zombie behind.
class ShellProgramStarter : public ProgramStarter {
public:
    bool startDetached(const std::string& commandLine) override;
};

} // namespace tally
