#pragma once

#include "support/UiWait.h"

#include <optional>
#include <string>

namespace tally {

class MachineAddresses;

// Keeps the restart helper away from the machine the monitor runs on: a
// computer name that leads to a loopback address, an unspecified address
// or an address of one of this machine's interfaces is refused, and so is
// one whose lookup gives no answer in time (it cannot be told apart).
class OwnMachineCheck {
public:
    static constexpr int kAnswerLimitMs = 5000;
    // How long one step waits for the answer before the window events run again.
    static constexpr int kStepMs = 50;

    OwnMachineCheck(MachineAddresses& machine, UiWait wait)
        : machine_(machine), wait_(std::move(wait)) {}

    // Why the computer of this name must not be restarted from here, as a
    // log text ("localhost is this computer (127.0.0.1)"); nothing when the
    // name leads elsewhere or nowhere.
    std::optional<std::string> refusal(const std::string& name) const;

    // 127.0.0.0/8, ::1, also written as an IPv4-mapped IPv6 address.
    static bool isLoopback(const std::string& address);
    // An IPv4-mapped IPv6 address ("::ffff:10.0.0.5") as its IPv4 text.
    static std::string plainAddress(const std::string& address);

private:
    bool isOwnAddress(const std::string& address) const;

    MachineAddresses& machine_;
    UiWait wait_;
};

} // namespace tally
