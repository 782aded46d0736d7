#pragma once

#include "fakes/VethNamespace.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace tally::test {

// An IPv6 host in a namespace of the test's own: one that answers pings, or
// one with ICMPv6 echo replies switched off. Each object has its own /64 in
// fd00:7a11::/32, picked by process and object. Needs root; ready() says
// whether it could be built.
class Ipv6Host {
public:
    enum class Echo { Answers, Silent };

    explicit Ipv6Host(Echo echo) : namespace_(nextLink()) {
        ready_ = namespace_.ready() &&
                 (echo == Echo::Answers ||
                  namespace_.runInside("sysctl -qw net.ipv6.icmp.echo_ignore_all=1"));
    }

    bool ready() const { return ready_; }
    const std::string& address() const { return namespace_.link().address; }
    static const char* skipReason() {
        return "needs root to create a network namespace with an IPv6 host";
    }

private:
    static VethNamespace::Link nextLink() {
        const unsigned pid = static_cast<unsigned>(::getpid());
        const int index = created_.fetch_add(1) % 10 + 1;
        const std::string suffix = std::to_string(pid % 100000) + std::to_string(index);
        char prefix[40];
        std::snprintf(prefix, sizeof prefix, "fd00:7a11:%x:%x::", pid % 65536, index);
        return {.name = "tally-v6-" + suffix,
                .outer = "tl6a" + suffix,
                .inner = "tl6b" + suffix,
                .localAddress = canonical(std::string(prefix) + "1"),
                .address = canonical(std::string(prefix) + "2"),
                .prefixLength = 64,
                .ipv6 = true};
    }
    // The text the system writes for the address, as replies are reported.
    static std::string canonical(const std::string& address) {
        in6_addr bytes{};
        char text[INET6_ADDRSTRLEN] = {};
        ::inet_pton(AF_INET6, address.c_str(), &bytes);
        return ::inet_ntop(AF_INET6, &bytes, text, sizeof text);
    }

    static inline std::atomic<int> created_{0};
    VethNamespace namespace_;
    bool ready_ = false;
};

} // namespace tally::test
