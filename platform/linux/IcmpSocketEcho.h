#pragma once

#include "platform/IcmpEcho.h"
#include "platform/linux/IcmpSockets.h"

#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace tally {

struct IcmpMatch;

// ICMP echo over an unprivileged ping socket where the system allows it,
// else a raw socket (root or cap_net_raw). A reply counts only when it
// answers this object's own request: same sequence number and source
// address, and on a raw socket also the same identifier (a ping socket's
// identifier is set and filtered by the kernel). A host with an IPv4
// address is pinged over IPv4; one with only IPv6 addresses over ICMPv6, on
// a socket of that family opened when the first such host is pinged.
class IcmpSocketEcho : public IcmpEcho {
public:
    // The 45 characters the request data starts with.
    static constexpr const char* kSentence = icmp::kSentence;

    IcmpSocketEcho(); // throws EchoSetupError when no IPv4 socket can be opened
    ~IcmpSocketEcho() override;
    IcmpSocketEcho(const IcmpSocketEcho&) = delete;
    IcmpSocketEcho& operator=(const IcmpSocketEcho&) = delete;

    void setDataSize(std::int32_t bytes) override { dataSize_ = bytes; }
    void setTimeOut(std::uint32_t milliseconds) override { timeOut_ = milliseconds; }
    void setTtl(std::uint32_t hops) override { ttl_ = hops; }
    void setIpFlags(std::uint32_t flags) override { ipFlags_ = flags; }

    void setHost(const std::string& host) override;
    void resolveHost() override;
    int sendEcho() override;

    const EchoReply& lastReply() const override { return lastReply_; }
    std::int32_t lastStatus() const override { return lastStatus_; }
    std::string statusText() const override;
    const std::string& addressText() const override { return target_.addressText; }
    const std::string& resolvedName() const override { return target_.resolvedName; }
    bool resolved() const override { return target_.resolved; }

    // The IPv4 address pinged, or kNoAddress for an IPv6 one.
    std::uint32_t address() const { return target_.address; }
    // AF_INET or AF_INET6: the family the resolved host is pinged on.
    int family() const { return target_.family; }
    const std::string& host() const { return host_; }
    std::int32_t dataSize() const { return dataSize_; }
    std::uint32_t ttl() const { return ttl_; }
    bool usesRawSocket() const { return raw_; }
    // Whether a received packet waits unread on the socket.
    bool hasPacketWaiting() const;
    // The data of the request SendEcho sends with the current DataSize.
    std::string requestData() const;

private:
    enum class Received { Nothing, Reply, Error };

    int openSocket(int family);
    bool applySocketOptions();
    bool sendRequest(std::uint16_t sequence);
    int awaitReply(std::uint16_t sequence, long long startUs);
    Received readPacket(std::uint16_t sequence, long long startUs);
    Received readErrorQueue(std::uint16_t sequence);
    IcmpMatch judge(const unsigned char* packet, std::size_t length, const sockaddr_storage& from,
                    std::uint16_t sequence) const;

    int socket_ = -1;
    int socketFamily_ = AF_INET;
    bool raw_ = false;
    std::uint16_t identifier_ = 0;

    EchoReply lastReply_;
    std::string host_;
    icmp::Target target_;
    std::int32_t dataSize_ = 56;
    std::uint32_t timeOut_ = 4000;
    std::uint32_t ttl_ = 64;
    std::uint32_t ipFlags_ = 0;
    std::int32_t lastStatus_ = 0;
    std::vector<unsigned char> buffer_; // receive buffer, made on first use
};

// Makes an IcmpSocketEcho for every ping.
class IcmpSocketEchoFactory : public IcmpEchoFactory {
public:
    std::unique_ptr<IcmpEcho> create() const override;
};

} // namespace tally
