#include "reboot/RemoteRestartCommand.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

using Arguments = std::vector<std::string>;

// The helper beside the program, its arguments as they are: a name that
// would end a shell command is one argument like any other.
TEST(RemoteRestartCommandTest, TheHelperBesideTheProgramWithTheNameAsOneArgument) {
    EXPECT_EQ(RemoteRestartCommand::arguments("/opt/tally/", "Mail"),
              (Arguments{"/opt/tally/remote-restart", "-r", "-f", "-m", "\\\\Mail", "-c",
                         "TallyLamp Restart Requested."}));
    EXPECT_EQ(RemoteRestartCommand::arguments("/p q/", "a';reboot;'")[0], "/p q/remote-restart");
    EXPECT_EQ(RemoteRestartCommand::arguments("/p q/", "a';reboot;'")[4], "\\\\a';reboot;'");
}

} // namespace
} // namespace tally
