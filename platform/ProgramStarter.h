#pragma once

#include <string>

namespace tally {

// Starts a command line through the shell and does not wait for it (the
// user's program, the remote-restart helper). Returns false when it could
// not be started.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    virtual bool startDetached(const std::string& commandLine) = 0;
};

} // namespace tally
