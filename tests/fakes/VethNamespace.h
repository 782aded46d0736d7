#pragma once

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace tally::test {

// A network namespace of the test's own, joined to this one by a veth pair
// with one address on each side, and its loopback up. Needs root; ready()
// says whether it could be built. The namespace and the pair are removed
// when the object goes, whatever the test did in between.
class VethNamespace {
public:
    struct Link {
        std::string name;         // namespace name; also the stem of the pair's
        std::string outer;        // device on this side
        std::string inner;        // device inside the namespace
        std::string localAddress; // this side's address
        std::string address;      // the address inside the namespace
        int prefixLength = 30;
        bool ipv6 = false; // IPv6 addresses skip duplicate address detection
    };

    explicit VethNamespace(Link link) : link_(std::move(link)) {
        if (::geteuid() != 0)
            return;
        const std::string ip = link_.ipv6 ? "ip -6 addr add " : "ip addr add ";
        const std::string options = link_.ipv6 ? " nodad" : "";
        const std::string length = "/" + std::to_string(link_.prefixLength);
        created_ = run("ip netns add " + link_.name);
        ready_ = created_ &&
                 run("ip link add " + link_.outer + " type veth peer name " + link_.inner) &&
                 run("ip link set " + link_.inner + " netns " + link_.name) &&
                 run(ip + link_.localAddress + length + " dev " + link_.outer + options) &&
                 run("ip link set " + link_.outer + " up") &&
                 runInside(ip + link_.address + length + " dev " + link_.inner + options) &&
                 runInside("ip link set " + link_.inner + " up") && runInside("ip link set lo up");
    }
    ~VethNamespace() {
        if (!created_)
            return;
        run("ip netns del " + link_.name + " 2>/dev/null");
        run("ip link del " + link_.outer + " 2>/dev/null");
    }
    VethNamespace(const VethNamespace&) = delete;
    VethNamespace& operator=(const VethNamespace&) = delete;

    bool ready() const { return ready_; }
    const Link& link() const { return link_; }

    // A shell command inside the namespace; its output is thrown away.
    bool runInside(const std::string& command) const {
        return run("ip netns exec " + link_.name + " " + command);
    }
    static bool run(const std::string& command) {
        return std::system((command + " >/dev/null").c_str()) == 0;
    }

private:
    Link link_;
    bool created_ = false;
    bool ready_ = false;
};

} // namespace tally::test
