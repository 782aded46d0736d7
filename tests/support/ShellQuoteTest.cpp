#include "support/ShellQuote.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace tally {
namespace {

// Runs printf through the real shell and returns what it printed, so the
// quoting is checked against /bin/sh itself.
std::string echoedByShell(const std::string& argument) {
    const std::string command = "printf '%s' " + shellQuote(argument);
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "<popen failed>";
    std::string output;
    std::array<char, 256> buffer{};
    std::size_t count = 0;
    while ((count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), count);
    pclose(pipe);
    return output;
}

TEST(ShellQuoteTest, TheShellPassesEveryArgumentOnUnchanged) {
    for (const std::string argument :
         {"Mail", "two words", "it's", "\\\\Mail", "a;touch /tmp/x", "$HOME `id` \"q\"", ""}) {
        EXPECT_EQ(echoedByShell(argument), argument) << argument;
    }
}

} // namespace
} // namespace tally
