#pragma once

#include "support/CommandRunner.h"

#include <string>
#include <vector>

namespace tally::test {

// A program and its arguments as a test writes them: each in brackets, so a
// command line and an argument vector never read alike.
inline std::string argumentsText(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments)
        text += (text.empty() ? "[" : " [") + argument + "]";
    return text;
}

// Records each command (a command line as it is, a program's arguments as
// argumentsText) and answers with the next of the given outputs (empty once
// they run out).
class RecordingCommandRunner : public CommandRunner {
public:
    std::vector<std::string> commands;
    std::vector<std::string> outputs;

    std::string runProgram(const std::vector<std::string>& arguments) override {
        return run(argumentsText(arguments));
    }
    std::string run(const std::string& commandLine) override {
        commands.push_back(commandLine);
        if (commands.size() > outputs.size())
            return {};
        return outputs[commands.size() - 1];
    }
};

} // namespace tally::test
