#pragma once

#include "fakes/TemporaryFolder.h"

#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/socket.h>

namespace tally::test {

// For a child process only: moves it into a network and mount namespace of
// its own, where the name server is a local port that never answers (each
// query waits 30 s, twice). folder holds the resolver configuration and must
// outlive the look-ups. Says "" when set up, else why not.
inline std::string enterSilentNameServerNamespace(const TemporaryFolder& folder) {
    if (::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0)
        return "needs root to make a network and mount namespace";
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        std::system("ip link set lo up") != 0)
        return "cannot set up the namespace";
    // Held for the rest of the child's life, so queries are taken and left.
    const int nameServer = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(nameServer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return "cannot hold port 53";
    const std::string configuration = folder.pathOf("resolv.conf");
    std::ofstream(configuration) << "nameserver 127.0.0.1\noptions timeout:30 attempts:2\n";
    if (::mount(configuration.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
        return "cannot replace the resolver configuration";
    return "";
}

} // namespace tally::test
