#include "platform/linux/LinuxMachineAddresses.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tally {
namespace {

using testing::Contains;
using testing::IsEmpty;

std::vector<std::string> answerFor(LinuxMachineAddresses& machine, const std::string& name) {
    const auto lookup = machine.lookUp(name);
    if (!lookup || !lookup->waitForAnswer(10'000))
        return {"(no answer)"};
    return lookup->addresses();
}

// Only loopback, the benchmarking range and an empty name are looked up:
// nothing here asks a name server.
TEST(MachineAddressesTest, LooksUpNamesAndListsTheInterfaces) {
    LinuxMachineAddresses machine;
    const auto localhost = answerFor(machine, "localhost");
    EXPECT_TRUE(std::count(localhost.begin(), localhost.end(), "127.0.0.1") +
                    std::count(localhost.begin(), localhost.end(), "::1") >=
                1)
        << testing::PrintToString(localhost);
    EXPECT_EQ(answerFor(machine, "198.18.255.254"), std::vector<std::string>{"198.18.255.254"});
    EXPECT_EQ(answerFor(machine, "::ffff:127.0.0.1"), std::vector<std::string>{"::ffff:127.0.0.1"});
    EXPECT_THAT(answerFor(machine, ""), IsEmpty());
    EXPECT_THAT(machine.interfaceAddresses(), Contains("127.0.0.1"));
}

} // namespace
} // namespace tally
