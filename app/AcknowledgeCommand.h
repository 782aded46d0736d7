#pragma once

#include <iosfwd>
#include <string>

namespace tally {

class Environment;

// "tallylamp --ack NAME": asks the running program (bar or service) of this
// user to acknowledge the failed device NAME, through a request file in the
// acknowledgement folder, and waits for its answer.
class AcknowledgeCommand {
public:
    // The program answered: NAME is not failing, or no device has that name.
    static constexpr int kRefusedExitCode = 1;
    // EX_UNAVAILABLE: no running program answered in time.
    static constexpr int kNoProgramExitCode = 69;
    // EX_NOPERM: the folder is missing its variable or is not this user's alone.
    static constexpr int kFolderRefusedExitCode = 77;
    static constexpr int kAnswerWaitMs = 5'000;

    // 0 and "NAME acknowledged" on out when the program acknowledged it;
    // else the reason on errors and one of the codes above.
    static int run(const std::string& name, const Environment& environment, std::ostream& out,
                   std::ostream& errors, int waitMs = kAnswerWaitMs);
};

} // namespace tally
