#pragma once

#include "gateway/CommandTransport.h"

namespace tally::gateway {

// Runs the SMS command with QProcess: no shell, output discarded, killed
// when it takes longer than its time-out.
class ProcessCommandTransport : public CommandTransport {
public:
    CommandOutcome run(const std::vector<std::string>& arguments, int timeoutSeconds) override;
};

} // namespace tally::gateway
