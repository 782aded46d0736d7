/*
 * Tests the check that refuses to restart the machine the program itself runs on. A fake address
 * source maps names to resolved addresses, lists interfaces, and can leave lookups unanswered or
 * refuse to start them. refusal returns a message when a resolved address is loopback, unspecified
 * or one of this machine's interfaces. It returns nullopt when none is. One test repeats this on
 * the real resolver and interface list. The last two show the scheduled and on-demand reboot paths
 * logging the refusal instead of running the helper.
 */
#include "reboot/OwnMachineCheck.h"

#include "core/DeviceList.h"
#include "core/EventLog.h"
#include "fakes/AlertBench.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeEnvironment.h"
#include "fakes/FakeMachineAddresses.h"
#include "fakes/RecordingCommandRunner.h"
#include "fakes/RecordingQuietPeriod.h"
#include "fakes/RecordingUi.h"
#include "fakes/TemporaryFolder.h"
#include "platform/linux/LinuxMachineAddresses.h"
#include "reboot/OnDemandReboot.h"

#include <array>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace tally {
namespace {

using testing::ElementsAre;

// Pairs a device name with the exact refusal text, or with nullopt when the restart may go ahead.
struct RefusalCase {
    std::string name;
    std::optional<std::string> refusal;
};

TEST(OwnMachineCheckTest, RefusesEveryNameThatLeadsToThisMachine) {
    test::FakeMachineAddresses machine;
    // Any name whose addresses include one of these interface addresses, in any written form,
    // leads back to this machine.
    machine.interfaces = {"127.0.0.1", "::1", "10.1.2.3", "fe80::1"};
    machine.names = {{"localhost", {"127.0.0.1", "::1"}},
                     {"127.0.0.5", {"127.0.0.5"}},
                     {"desk", {"127.0.1.1"}}, // this machine's host name, hosts-file style
                     {"10.1.2.3", {"10.1.2.3"}},
                     {"files", {"198.18.7.9", "10.1.2.3"}},
                     {"::ffff:10.1.2.3", {"::ffff:10.1.2.3"}},
                     {"::ffff:127.0.0.1", {"::ffff:127.0.0.1"}},
                     {"0.0.0.0", {"0.0.0.0"}},
                     {"fe80::1", {"fe80::1"}},
                     {"Mail", {"198.18.7.9", "2001:db8::9"}},
                     {"10.1.2.30", {"10.1.2.30"}}};
    // A lookup for a name in unanswered never returns, which drives the check into its time limit.
    machine.unanswered = {"hangs"};
    int steps = 0;
    // The wait callback counts how often events are processed while a lookup is pending.
    const OwnMachineCheck check(machine, UiWait{.processEventsOnce = [&steps] { ++steps; }});

    // Mail resolves only to foreign addresses, and the last numeric name merely extends an
    // interface address by one digit, so both pass. IPv4-mapped IPv6 forms of an interface or
    // loopback address are still refused.
    const std::vector<RefusalCase> cases = {
        {"localhost", "localhost is this computer (127.0.0.1)"},
        {"127.0.0.5", "127.0.0.5 is this computer (127.0.0.5)"},
        {"desk", "desk is this computer (127.0.1.1)"},
        {"10.1.2.3", "10.1.2.3 is this computer (10.1.2.3)"},
        {"files", "files is this computer (10.1.2.3)"}, // any of its addresses
        {"::ffff:10.1.2.3", "::ffff:10.1.2.3 is this computer (::ffff:10.1.2.3)"},
        {"::ffff:127.0.0.1", "::ffff:127.0.0.1 is this computer (::ffff:127.0.0.1)"},
        {"0.0.0.0", "0.0.0.0 is this computer (0.0.0.0)"},
        {"fe80::1", "fe80::1 is this computer (fe80::1)"},
        {"hangs", "hangs could not be looked up in time"},
        {"Mail", std::nullopt},
        {"10.1.2.30", std::nullopt}, // an interface address is matched whole
        {"nowhere", std::nullopt},   // resolves to nothing: the helper says so itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check.refusal(c.name), c.refusal);
    }
    // The lookup that never answered was waited for with the windows running.
    EXPECT_EQ(steps, OwnMachineCheck::kAnswerLimitMs / OwnMachineCheck::kStepMs);

    // When lookups cannot start at all, the device is refused with its own message rather than let
    // through.
    machine.canStartLookups = false;
    EXPECT_EQ(check.refusal("Mail"), "Mail could not be looked up");
}

// The real resolver and interface list. Only loopback, this machine and an
// address of the benchmarking range are looked up: nothing leaves the machine.
TEST(OwnMachineCheckTest, RealLookupsKnowThisMachine) {
    // An alias of the helper's ssh configuration counts as the host it names.
    test::TemporaryFolder folder;
    // The alias is mapped to a loopback address, so it must be refused once the ssh configuration
    // is read.
    folder.write("ssh_config", "Host alias-of-me\n    HostName 127.0.0.9\n");
    test::FakeEnvironment environment;
    environment.variables[LinuxMachineAddresses::kSshConfigVariable] = folder.pathOf("ssh_config");
    // The alias is only checked when ssh is installed; otherwise its slot holds an empty string
    // and is skipped.
    const bool haveSsh = ::system("command -v ssh >/dev/null 2>&1") == 0;
    LinuxMachineAddresses machine(environment);
    const OwnMachineCheck check(machine, UiWait{});
    std::array<char, 256> hostName{};
    // The array starts zeroed and one byte is held back, so the name stays terminated even if
    // gethostname truncates it.
    ASSERT_EQ(::gethostname(hostName.data(), hostName.size() - 1), 0);
    // An IPv4 address of a lasting interface: the test hosts of other tests
    // (198.18.0.0/15) come and go.
    std::string interfaceAddress;
    // Keeps the last matching IPv4 interface address. On a loopback-only machine it stays empty.
    for (const std::string& address : machine.interfaceAddresses())
        if (!OwnMachineCheck::isLoopback(address) && address.find('.') != std::string::npos &&
            !address.starts_with("198.18.") && !address.starts_with("198.19."))
            interfaceAddress = address;
    const std::string elsewhere = "198.18.255.254"; // never one of ours in these tests
    const auto own = machine.interfaceAddresses();
    // The negative case only means something if no interface carries this address, so the test
    // stops if one does.
    ASSERT_EQ(std::find(own.begin(), own.end(), elsewhere), own.end());

    const std::vector<std::string> ownNames = {"localhost", "127.0.0.5", hostName.data(),
                                               interfaceAddress, haveSsh ? "alias-of-me" : ""};
    for (const std::string& name : ownNames) {
        if (name.empty())
            continue; // no address besides loopback on this machine
        SCOPED_TRACE(name);
        const auto refusal = check.refusal(name);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_TRUE(refusal->starts_with(name + " is this computer (")) << *refusal;
    }
    EXPECT_EQ(check.refusal(elsewhere), std::nullopt);
}

// Both devices are due on every day at 03:30. localhost resolves to loopback, so only a refusal is
// logged for it. Mail still gets the helper run, its log line and a quiet-period start of 290000.
TEST(OwnMachineCheckTest, TheScheduleLogsARefusalAndRunsNoCommandForIt) {
    test::AlertBench bench;
    bench.machine.names = {{"localhost", {"127.0.0.1"}}, {"Mail", {"198.18.7.9"}}};
    bench.devices.append(DeviceLine("localhost,localhost,Yes,,,Yes,03:30(MTWTFSS)"));
    bench.devices.append(DeviceLine("Mail,mail,Yes,,,Yes,03:30(MTWTFSS)"));
    // Arguments are hour, minute, second and ISO weekday, here 03:30:00 on a Monday.
    bench.clock.setTime(3, 30, 0, 1);
    bench.reboots.runRebootSchedule();
    EXPECT_THAT(bench.recorder.calls,
                ElementsAre("log SCHEDULED REBOOT: Refused, localhost is this computer "
                            "(127.0.0.1).",
                            "run [/opt/tally/remote-restart] [-r] [-f] [-m] [\\\\Mail] [-c] "
                            "[TallyLamp Restart Requested.]",
                            "log SCHEDULED REBOOT: Mail.", "events", "quiet stop",
                            "quiet start 290000"));
}

TEST(OwnMachineCheckTest, OnDemandRestartsSkipThisMachineAndSayWhy) {
    test::FakeClock clock;
    EventLog log{clock};
    test::RecordingUi ui;
    test::RecordingQuietPeriod quiet;
    test::FakeMachineAddresses machine;
    machine.names = {{"localhost", {"127.0.0.1"}}, {"Mail", {"198.18.7.9"}}};
    const OwnMachineCheck ownMachine(machine, UiWait{});
    test::RecordingCommandRunner runner;
    DeviceList devices;
    devices.append(DeviceLine("localhost,localhost,Yes,,,Yes,"));
    devices.append(DeviceLine("Mail,mail,Yes,,,Yes,"));
    OnDemandReboot model(devices, "/opt/tally/", {runner, log, ui, quiet, {}, ownMachine});
    model.refill();

    // Selecting only the refused device still returns true and logs the refusal, but no command
    // runs.
    EXPECT_TRUE(model.reboot({0}));
    EXPECT_TRUE(runner.commands.empty());
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_NE(log.lines()[0].find(":> REQUESTED REBOOT: localhost   RESULT:Refused, localhost is "
                                  "this computer (127.0.0.1)."),
              std::string::npos)
        << log.lines()[0];
    EXPECT_EQ(quiet.restarts, 0); // nothing restarted, nothing to keep quiet about

    // With both selected, only Mail's helper runs, and the quiet period restarts once because one
    // device was actually restarted.
    EXPECT_TRUE(model.reboot({0, 1}));
    EXPECT_THAT(runner.commands,
                ElementsAre("[/opt/tally/remote-restart] [-r] [-f] [-m] [\\\\Mail] "
                            "[-c] [TallyLamp Restart Requested.]"));
    EXPECT_EQ(quiet.restarts, 1);
}

} // namespace
} // namespace tally
