#include "reboot/RemoteRestartCommand.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

TEST(RemoteRestartCommandTest, RunsTheHelperBesideTheProgramWithQuotedArguments) {
    EXPECT_EQ(RemoteRestartCommand::commandLine("/opt/tally/", "Mail"),
              "'/opt/tally/remote-restart' -r -f -m '\\\\Mail' -c 'TallyLamp Restart Requested.'");
}

TEST(RemoteRestartCommandTest, ADeviceNameCannotEndTheCommand) {
    EXPECT_EQ(RemoteRestartCommand::commandLine("/p/", "a';reboot;'"),
              "'/p/remote-restart' -r -f -m '\\\\a'\\'';reboot;'\\''' -c 'TallyLamp Restart "
              "Requested.'");
}

} // namespace
} // namespace tally
