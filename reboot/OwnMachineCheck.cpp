/*
 * Decides whether a device name leads to this machine before any restart is commanded. refusal
 * starts a name lookup and waits for it in short steps while window events run. It then reduces
 * each answered address from its IPv4-mapped form and compares it with loopback, the unspecified
 * addresses and this machine's interface addresses.
 */
#include "reboot/OwnMachineCheck.h"

#include "platform/MachineAddresses.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace tally {

namespace {

constexpr std::string_view kMappedPrefix = "::ffff:";

// A connection to the unspecified address reaches this machine.
constexpr std::array<std::string_view, 2> kUnspecified = {"0.0.0.0", "::"};

} // namespace

std::optional<std::string> OwnMachineCheck::refusal(const std::string& name) const {
    const std::unique_ptr<NameLookup> lookup = machine_.lookUp(name);
    // A lookup that cannot even start is refused as well.
    if (!lookup)
        return name + " could not be looked up";
    // The limit is checked only after a step has failed, so the wait gives up at waited 5000,
    // after about 101 steps of 50 ms. It also gives up earlier when the program is quitting.
    for (int waited = 0; !lookup->waitForAnswer(kStepMs); waited += kStepMs) {
        if (waited >= kAnswerLimitMs || wait_.quitting())
            return name + " could not be looked up in time";
        wait_.processEventsOnce();
    }
    for (const std::string& address : lookup->addresses()) {
        if (isOwnAddress(address))
            return name + " is this computer (" + address + ")";
    }
    // Nothing is also the result when the lookup answers with no addresses at all.
    return std::nullopt;
}

bool OwnMachineCheck::isOwnAddress(const std::string& address) const {
    const std::string plain = plainAddress(address);
    if (isLoopback(plain) ||
        std::find(kUnspecified.begin(), kUnspecified.end(), plain) != kUnspecified.end())
        return true;
    // The interface addresses are read again for each answered address that is checked.
    const std::vector<std::string> own = machine_.interfaceAddresses();
    return std::any_of(own.begin(), own.end(),
                       [&plain](const std::string& mine) { return plainAddress(mine) == plain; });
}

bool OwnMachineCheck::isLoopback(const std::string& address) {
    const std::string plain = plainAddress(address);
    return plain.starts_with("127.") || plain == "::1";
}

std::string OwnMachineCheck::plainAddress(const std::string& address) {
    const bool mapped = address.size() > kMappedPrefix.size() &&
                        address.compare(0, kMappedPrefix.size(), kMappedPrefix) == 0 &&
                        address.find('.') != std::string::npos;
    return mapped ? address.substr(kMappedPrefix.size()) : address;
}

} // namespace tally
