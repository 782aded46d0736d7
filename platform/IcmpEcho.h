#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace tally {

// The header of the first reply of an echo: who answered, its status, the
// round trip in milliseconds and how many data bytes came back.
struct EchoReply {
    std::uint32_t address = 0; // IPv4, network byte order; 0 for an IPv6 reply
    std::uint32_t status = 0;
    std::uint32_t roundTripTime = 0;
    std::uint32_t roundTripMicroseconds = 0;
    std::uint16_t dataSize = 0;
    std::string addressText; // who answered, dotted IPv4 or IPv6 text
};

// Raised only when an echo object cannot be set up (no socket may be
// opened, say); the text says why and what the administrator can do.
// shortOfResources: the system may allow pinging but had no descriptor or
// memory to spare this time, so a later ping may well succeed.
class EchoSetupError : public std::runtime_error {
public:
    explicit EchoSetupError(const std::string& what, bool shortOfResources = false)
        : std::runtime_error(what), shortOfResources_(shortOfResources) {}
    bool shortOfResources() const { return shortOfResources_; }

private:
    bool shortOfResources_;
};

// One ICMP echo request to one host, over IPv4 or, for a host with only
// IPv6 addresses, ICMPv6. An object serves one ping on one
// thread and is then thrown away.
class IcmpEcho {
public:
    static constexpr std::uint32_t kNoAddress = 0xFFFFFFFFu;

    virtual ~IcmpEcho() = default;

    virtual void setDataSize(std::int32_t bytes) = 0;
    virtual void setTimeOut(std::uint32_t milliseconds) = 0;
    virtual void setTtl(std::uint32_t hops) = 0;
    virtual void setIpFlags(std::uint32_t flags) = 0;

    // A different text (exact comparison) forgets the cached resolution.
    virtual void setHost(const std::string& host) = 0;
    virtual void resolveHost() = 0;
    // Number of replies; 0 when none came or nothing could be sent.
    virtual int sendEcho() = 0;

    virtual const EchoReply& lastReply() const = 0;
    virtual std::int32_t lastStatus() const = 0;
    virtual std::string statusText() const = 0;
    virtual const std::string& addressText() const = 0;
    virtual const std::string& resolvedName() const = 0;
    virtual bool resolved() const = 0;
};

// Makes a fresh echo object for each ping; may be called from any thread and
// throws EchoSetupError when no echo object can be set up.
class IcmpEchoFactory {
public:
    virtual ~IcmpEchoFactory() = default;
    virtual std::unique_ptr<IcmpEcho> create() const = 0;
};

} // namespace tally
