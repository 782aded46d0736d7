#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tally {

// The first reply of an echo: who answered, its status, the round trip and
// how many data bytes came back.
struct EchoReply {
    std::uint32_t address = 0; // IPv4, network byte order; 0 for an IPv6 reply
    std::uint32_t status = 0;
    std::uint32_t roundTripTime = 0; // milliseconds
    std::uint32_t roundTripMicroseconds = 0;
    std::uint16_t dataSize = 0;
    std::string addressText; // who answered, dotted IPv4 or IPv6 text
};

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
// exactly once, from the event loop of the thread that made the poller or,
// when the request cannot be started at all, before submit() returns.
// submit() is called on that thread too.
class EchoPoller {
public:
    using Done = std::function<void(EchoOutcome outcome)>;

    virtual ~EchoPoller() = default;
    virtual void submit(EchoRequest request, Done done) = 0;

    // Requests submitted from holdSends() on wait, set up, until sendHeld(),
    // and then go out one right after the other: a batch's echoes leave as
    // one burst, with the work of setting them up done before the first.
    // A request that cannot be sent ends as it would at submit(). Not nested.
    virtual void holdSends() {}
    virtual void sendHeld() {}
};

} // namespace tally
