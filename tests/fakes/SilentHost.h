#pragma once

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace tally::test {

// A host that never answers pings: a network namespace of the test's own,
// joined to this one by a veth pair, with echo replies switched off inside.
// Addresses come from 198.19.0.0/16 (benchmarking range), one /30 per
// process. Needs root; ready() says whether it could be built. The
// namespace and the pair are removed when the object goes, whatever the
// test did in between.
class SilentHost {
public:
    SilentHost() {
        const unsigned id = static_cast<unsigned>(::getpid());
        suffix_ = std::to_string(id % 100000);
        namespace_ = "tally-silent-" + suffix_;
        const std::string subnet =
            "198.19." + std::to_string((id / 64) % 256) + "." + std::to_string((id % 64) * 4);
        const std::string prefix = subnet.substr(0, subnet.rfind('.') + 1);
        const int base = std::stoi(subnet.substr(subnet.rfind('.') + 1));
        localAddress_ = prefix + std::to_string(base + 1);
        address_ = prefix + std::to_string(base + 2);
        if (::geteuid() != 0)
            return;
        const std::string outer = "tlsa" + suffix_;
        const std::string inner = "tlsb" + suffix_;
        const std::string in = "ip netns exec " + namespace_ + " ";
        ready_ = run("ip netns add " + namespace_) &&
                 run("ip link add " + outer + " type veth peer name " + inner) &&
                 run("ip link set " + inner + " netns " + namespace_) &&
                 run("ip addr add " + localAddress_ + "/30 dev " + outer) &&
                 run("ip link set " + outer + " up") &&
                 run(in + "ip addr add " + address_ + "/30 dev " + inner) &&
                 run(in + "ip link set " + inner + " up") && run(in + "ip link set lo up") &&
                 run(in + "sysctl -qw net.ipv4.icmp_echo_ignore_all=1");
        outer_ = outer;
    }
    ~SilentHost() {
        run("ip netns del " + namespace_ + " 2>/dev/null");
        if (!outer_.empty())
            run("ip link del " + outer_ + " 2>/dev/null");
    }
    SilentHost(const SilentHost&) = delete;
    SilentHost& operator=(const SilentHost&) = delete;

    bool ready() const { return ready_; }
    const std::string& address() const { return address_; }
    static const char* skipReason() {
        return "needs root to create a network namespace with a silent host";
    }

private:
    static bool run(const std::string& command) {
        return std::system((command + " >/dev/null").c_str()) == 0;
    }

    std::string suffix_;
    std::string namespace_;
    std::string outer_;
    std::string localAddress_;
    std::string address_;
    bool ready_ = false;
};

} // namespace tally::test
