#pragma once

#include <memory>

namespace tally {

class ServicePoller;

// The checks of service addresses, shared by the checkers. Without a
// poller every service check fails with a message.
struct ServiceProbes {
    std::shared_ptr<ServicePoller> poller;
};

} // namespace tally
