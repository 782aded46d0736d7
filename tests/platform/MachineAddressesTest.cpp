#include "fakes/FakeEnvironment.h"
#include "fakes/TemporaryFolder.h"
#include "platform/linux/LinuxMachineAddresses.h"

#include <cstdlib>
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
    test::FakeEnvironment environment;
    LinuxMachineAddresses machine(environment);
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

// The restart helper's ssh reaches an alias of its configuration at the host
// the alias names: that host is what is looked up (the alias never is).
TEST(MachineAddressesTest, AnAliasOfTheHelpersSshLeadsToItsHost) {
    if (::system("command -v ssh >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs the ssh client";
    test::TemporaryFolder folder;
    folder.write("ssh_config", "Host alias-of-me\n    HostName 127.0.0.9\n"
                               "Host alias-elsewhere\n    HostName 198.18.255.254\n");
    test::FakeEnvironment environment;
    environment.variables[LinuxMachineAddresses::kSshConfigVariable] = folder.pathOf("ssh_config");
    LinuxMachineAddresses machine(environment);
    EXPECT_EQ(answerFor(machine, "alias-of-me"), std::vector<std::string>{"127.0.0.9"});
    EXPECT_EQ(answerFor(machine, "alias-elsewhere"), std::vector<std::string>{"198.18.255.254"});
    EXPECT_EQ(LinuxMachineAddresses::sshHostName("127.0.0.5", folder.pathOf("ssh_config")),
              "127.0.0.5");
}

} // namespace
} // namespace tally
