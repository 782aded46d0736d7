#pragma once

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace tally::test {

// Two network namespaces of the test's own: a source, where run() executes
// a function on a thread that entered it, and a router behind a veth pair.
// The router forwards to 198.19.253.128/25 (a link where nobody answers) and has no way to
// 198.19.253.0/25, nor any route to 198.19.254.0/24, so pings from the source meet real ICMP error
// reports. The same stands on IPv6 (see v6()): the link fd00:7a11:X:1::/64, nobody on
// fd00:7a11:X:2:8000::/65, no route to fd00:7a11:X:4::/64 on the router, and an unreachable
// fd00:7a11:X:9::/64 on the source. Both are removed when the object goes. Root only.
class RoutedNamespaces {
public:
    RoutedNamespaces()
        : source_("tally-src-" + std::to_string(::getpid())),
          router_("tally-rtr-" + std::to_string(::getpid())) {
        if (::geteuid() != 0)
            return;
        const std::string id = std::to_string(::getpid() % 100000);
        const std::string inSource = "ip netns exec " + source_ + " ";
        const std::string inRouter = "ip netns exec " + router_ + " ";
        ready_ = makeIpv4(id, inSource, inRouter) && makeIpv6(id, inSource, inRouter);
    }
    ~RoutedNamespaces() {
        run("ip netns del " + source_ + " 2>/dev/null");
        run("ip netns del " + router_ + " 2>/dev/null");
    }

    bool ready() const { return ready_; }

    // An address in the IPv6 plan, e.g. v6("2:8000::200").
    static std::string v6(const std::string& rest) { return "fd00:7a11:" + subnet() + ":" + rest; }

    // Whether the source lets every group open ping sockets (of either family).
    bool allowPingSockets(bool allow) const {
        return run("ip netns exec " + source_ + " sysctl -qw net.ipv4.ping_group_range='" +
                   (allow ? "0 2147483647" : "1 0") + "'");
    }

    void runInside(const std::function<void()>& body) const {
        std::thread([&] {
            const int handle = ::open(("/var/run/netns/" + source_).c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(handle, 0);
            ASSERT_EQ(::setns(handle, CLONE_NEWNET), 0);
            ::close(handle);
            body();
        }).join();
    }

private:
    static bool run(const std::string& command) {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }
    static std::string subnet() {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(::getpid()) % 65536);
        return hex;
    }

    bool makeIpv4(const std::string& id, const std::string& inSource,
                  const std::string& inRouter) const {
        return run("ip netns add " + source_) && run("ip netns add " + router_) &&
               run("ip link add tlra" + id + " netns " + source_ + " type veth peer name tlrb" +
                   id + " netns " + router_) &&
               run(inSource + "ip link set lo up") &&
               run(inSource + "ip addr add 198.19.252.1/30 dev tlra" + id) &&
               run(inSource + "ip link set tlra" + id + " up") &&
               run(inSource + "ip route add 198.19.253.0/24 via 198.19.252.2") &&
               run(inSource + "ip route add 198.19.254.0/24 via 198.19.252.2") &&
               run(inSource + "ip route add unreachable 198.19.250.0/24") &&
               run(inRouter + "ip addr add 198.19.252.2/30 dev tlrb" + id) &&
               run(inRouter + "ip link set tlrb" + id + " up") &&
               run(inRouter + "sysctl -qw net.ipv4.ip_forward=1") &&
               run(inRouter + "sysctl -qw net.ipv4.icmp_ratelimit=0") &&
               run(inRouter + "ip link add tlrd" + id + " type veth peer name tlre" + id) &&
               run(inRouter + "ip link set tlre" + id + " up") &&
               run(inRouter + "ip addr add 198.19.253.129/25 dev tlrd" + id) &&
               run(inRouter + "ip link set tlrd" + id + " up") &&
               run(inRouter + "ip route add unreachable 198.19.253.0/25");
    }

    // On the links and namespaces makeIpv4 made; addresses skip duplicate
    // address detection so they work at once.
    static bool makeIpv6(const std::string& id, const std::string& inSource,
                         const std::string& inRouter) {
        const std::string nodad = " nodad";
        return run(inSource + "ip -6 addr add " + v6("1::1/64") + " dev tlra" + id + nodad) &&
               run(inSource + "ip -6 route add " + v6("2::/64") + " via " + v6("1::2")) &&
               run(inSource + "ip -6 route add " + v6("4::/64") + " via " + v6("1::2")) &&
               run(inSource + "ip -6 route add unreachable " + v6("9::/64")) &&
               run(inRouter + "ip -6 addr add " + v6("1::2/64") + " dev tlrb" + id + nodad) &&
               run(inRouter + "ip -6 addr add " + v6("2:8000::1/65") + " dev tlrd" + id + nodad) &&
               run(inRouter + "sysctl -qw net.ipv6.conf.all.forwarding=1") &&
               run(inRouter + "sysctl -qw net.ipv6.icmp.ratelimit=0");
    }

    std::string source_;
    std::string router_;
    bool ready_ = false;
};

} // namespace tally::test
