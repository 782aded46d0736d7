#pragma once

#include "fakes/VethNamespace.h"

#include <string>
#include <unistd.h>

namespace tally::test {

// A host that never answers pings: a namespace of the test's own with echo
// replies switched off inside. Addresses come from 198.19.0.0/16
// (benchmarking range), one /30 per process. Needs root; ready() says
// whether it could be built.
class SilentHost {
public:
    SilentHost() : namespace_(linkOfThisProcess()) {
        ready_ = namespace_.ready() &&
                 namespace_.runInside("sysctl -qw net.ipv4.icmp_echo_ignore_all=1");
    }

    bool ready() const { return ready_; }
    const std::string& address() const { return namespace_.link().address; }

    // From now on nothing sent to the address arrives, TCP included: frames
    // go to a hardware address that nobody has.
    bool dropAllTraffic() const {
        return VethNamespace::run("ip neigh replace " + address() +
                                  " lladdr 02:00:00:00:00:01 nud permanent dev " +
                                  namespace_.link().outer);
    }
    static const char* skipReason() {
        return "needs root to create a network namespace with a silent host";
    }

private:
    static VethNamespace::Link linkOfThisProcess() {
        const unsigned id = static_cast<unsigned>(::getpid());
        const std::string suffix = std::to_string(id % 100000);
        const std::string prefix = "198.19." + std::to_string((id / 64) % 256) + ".";
        const unsigned base = (id % 64) * 4;
        return {.name = "tally-silent-" + suffix,
                .outer = "tlsa" + suffix,
                .inner = "tlsb" + suffix,
                .localAddress = prefix + std::to_string(base + 1),
                .address = prefix + std::to_string(base + 2)};
    }

    VethNamespace namespace_;
    bool ready_ = false;
};

} // namespace tally::test
