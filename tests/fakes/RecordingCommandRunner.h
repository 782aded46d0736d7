#pragma once

#include "support/CommandRunner.h"

#include <string>
#include <vector>

namespace tally::test {

// Records each command line and answers with the next of the given outputs
// (empty once they run out).
class RecordingCommandRunner : public CommandRunner {
public:
    std::vector<std::string> commands;
    std::vector<std::string> outputs;

    std::string run(const std::string& commandLine) override {
        commands.push_back(commandLine);
        if (commands.size() > outputs.size())
            return {};
        return outputs[commands.size() - 1];
    }
};

} // namespace tally::test
