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
    std::string reason;    // when not answered: why, as a failed device tells it
    std::string setupError;
    std::string shortage;
};

// Sends echo requests and reads their replies without holding up the
// caller, many requests at a time. submit() returns at once; done runs
// exactly once, where the poller works (a worker thread of its own, or the
// event loop of the thread that made it) or, when the request cannot be
// started at all, on the calling thread before submit() returns. Each
// implementation says from which threads submit() may be called.
class EchoPoller {
public:
    using Done = std::function<void(EchoOutcome outcome)>;

    virtual ~EchoPoller() = default;
    virtual void submit(EchoRequest request, Done done) = 0;
};

} // namespace tally
