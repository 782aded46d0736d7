#pragma once

#include <cstdio>
#include <string>

namespace tally::test {

// What a shell command prints on standard output; empty when it cannot run.
inline std::string commandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    ::pclose(pipe);
    return output;
}

} // namespace tally::test
