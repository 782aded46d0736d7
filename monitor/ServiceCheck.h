#pragma once

#include "core/ServiceAddress.h"
#include "platform/ProbeOutcome.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tally {

class ServicePoller;

// One check of a service address in place of a device's echoes: input set
// before it starts, outcome written once by the poller's thread and read on
// the user-interface thread after the hand-over.
class ServiceCheck {
public:
    ServiceCheck(ServiceAddress address, std::uint32_t timeOutMs)
        : address_(std::move(address)), timeOutMs_(timeOutMs) {}

    // Hands the check to the poller and returns at once; finished runs once
    // the outcome is in, on the poller's thread, or on this one when there is
    // nothing to check (an address that does not parse, no poller).
    void start(ServicePoller* poller, std::function<void()> finished);

    const ServiceAddress& address() const { return address_; }
    const ProbeOutcome& outcome() const { return outcome_; }
    // The check was not attempted (no thread this time): outcome().shortage
    // says why.
    bool notAttempted() const { return !outcome_.shortage.empty(); }

private:
    ServiceAddress address_;
    std::uint32_t timeOutMs_;
    ProbeOutcome outcome_;
};

} // namespace tally
