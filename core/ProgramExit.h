#pragma once

namespace tally {

// Ends the program at once, without saving anything on the way out.
class ProgramExit {
public:
    virtual ~ProgramExit() = default;
    virtual void endProgram(int exitCode) = 0;
};

} // namespace tally
