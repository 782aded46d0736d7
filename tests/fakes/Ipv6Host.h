#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace tally::test {

// An IPv6 host in a network namespace of the test's own, joined to this one
// by a veth pair: one that answers pings, or one with ICMPv6 echo replies
// switched off. Each object has its own /64 in fd00:7a11::/32, picked by
// process and object; the addresses skip duplicate address detection, so
// they work at once. Needs root; ready() says whether it could be built.
// The namespace and the pair are removed when the object goes.
class Ipv6Host {
public:
    enum class Echo { Answers, Silent };

    explicit Ipv6Host(Echo echo) {
        const unsigned pid = static_cast<unsigned>(::getpid());
        const int index = created_.fetch_add(1) % 10 + 1;
        const std::string suffix = std::to_string(pid % 100000) + std::to_string(index);
        char prefix[40];
        std::snprintf(prefix, sizeof prefix, "fd00:7a11:%x:%x::", pid % 65536, index);
        localAddress_ = canonical(std::string(prefix) + "1");
        address_ = canonical(std::string(prefix) + "2");
        namespace_ = "tally-v6-" + suffix;
        if (::geteuid() != 0)
            return;
        const std::string outer = "tl6a" + suffix;
        const std::string inner = "tl6b" + suffix;
        const std::string in = "ip netns exec " + namespace_ + " ";
        ready_ = run("ip netns add " + namespace_) &&
                 run("ip link add " + outer + " type veth peer name " + inner) &&
                 run("ip link set " + inner + " netns " + namespace_) &&
                 run("ip -6 addr add " + localAddress_ + "/64 dev " + outer + " nodad") &&
                 run("ip link set " + outer + " up") &&
                 run(in + "ip -6 addr add " + address_ + "/64 dev " + inner + " nodad") &&
                 run(in + "ip link set " + inner + " up") && run(in + "ip link set lo up") &&
                 (echo == Echo::Answers || run(in + "sysctl -qw net.ipv6.icmp.echo_ignore_all=1"));
        outer_ = outer;
    }
    ~Ipv6Host() {
        run("ip netns del " + namespace_ + " 2>/dev/null");
        if (!outer_.empty())
            run("ip link del " + outer_ + " 2>/dev/null");
    }
    Ipv6Host(const Ipv6Host&) = delete;
    Ipv6Host& operator=(const Ipv6Host&) = delete;

    bool ready() const { return ready_; }
    const std::string& address() const { return address_; }
    static const char* skipReason() {
        return "needs root to create a network namespace with an IPv6 host";
    }

private:
    // The text the system writes for the address, as replies are reported.
    static std::string canonical(const std::string& address) {
        in6_addr bytes{};
        char text[INET6_ADDRSTRLEN] = {};
        ::inet_pton(AF_INET6, address.c_str(), &bytes);
        return ::inet_ntop(AF_INET6, &bytes, text, sizeof text);
    }
    static bool run(const std::string& command) {
        return std::system((command + " >/dev/null").c_str()) == 0;
    }

    static inline std::atomic<int> created_{0};
    std::string namespace_;
    std::string outer_;
    std::string localAddress_;
    std::string address_;
    bool ready_ = false;
};

} // namespace tally::test
