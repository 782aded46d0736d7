#pragma once

#include <string>
#include <vector>

namespace tally::gateway {

struct CommandOutcome {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    std::string error;
};

// Runs a program with arguments, without a shell, and waits for it.
class CommandTransport {
public:
    virtual ~CommandTransport() = default;
    virtual CommandOutcome run(const std::vector<std::string>& arguments, int timeoutSeconds) = 0;
};

} // namespace tally::gateway
