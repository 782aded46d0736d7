#pragma once

#include "core/ServiceAddress.h"
#include "platform/ProbeOutcome.h"

#include <cstdint>
#include <string>

namespace tally {

struct ServiceProbes;

// One check of a service address, run on a worker of the ping pool in place
// of a device's echoes: input set before it runs, outcome written by run()
// and read on the user-interface thread after the hand-over.
class ServiceCheck {
public:
    ServiceCheck(ServiceAddress address, std::uint32_t timeOutMs)
        : address_(std::move(address)), timeOutMs_(timeOutMs) {}

    void run(const ServiceProbes& probes);

    const ServiceAddress& address() const { return address_; }
    const ProbeOutcome& outcome() const { return outcome_; }

private:
    ServiceAddress address_;
    std::uint32_t timeOutMs_;
    ProbeOutcome outcome_;
};

} // namespace tally
