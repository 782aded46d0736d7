#pragma once

#include "platform/IcmpEcho.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tally {

// One echo request as the checker asks for it.
struct EchoRequest {
    std::string host; // trimmed
    std::int32_t dataSize = 56;
    std::uint32_t timeOutMs = 4000;
    std::uint32_t ttl = 64;
};

// How one echo request ended. Nothing was sent when setupError (pinging is
// not allowed here) or shortage (no thread or socket this time) is set.
struct EchoOutcome {
    bool answered = false;
    EchoReply reply;       // when answered
    std::string errorText; // when not answered: the status text
    std::string setupError;
    std::string shortage;
};

// Sends echo requests and reads their replies off the caller's thread, many
// requests at a time. submit() may be called from any thread and returns at
// once; done runs exactly once, on a thread of the poller's own or, when the
// request cannot be started at all, on the calling thread before submit()
// returns.
class EchoPoller {
public:
    using Done = std::function<void(EchoOutcome outcome)>;

    virtual ~EchoPoller() = default;
    virtual void submit(EchoRequest request, Done done) = 0;
};

} // namespace tally
