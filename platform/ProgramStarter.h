#pragma once

#include <string>
#include <vector>

namespace tally {

// Starts a program and does not wait for it. Returns false when it could
// not be started.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // The user's own command line, through the shell.
    virtual bool startDetached(const std::string& commandLine) = 0;
    // The program's own commands (the remote-restart helper): the program
    // and its arguments as they are, no shell and no quoting.
    virtual bool startProgramDetached(const std::vector<std::string>& arguments) = 0;
};

} // namespace tally
