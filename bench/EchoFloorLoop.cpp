// The floor of a whole cycle seen from the devices' side: a plain socket
// loop that checks HOSTS consecutive IPv4 addresses from FIRST the way the
// program's cycle does (two echoes to each of a batch of twelve, every reply
// read before the next batch), CYCLES times with PAUSE_MS between cycles.
//
// Usage: echo_floor_loop FIRST HOSTS CYCLES PAUSE_MS
#include "FloorSocket.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::string addressAfter(const in_addr& first, int offset) {
    in_addr address{htonl(ntohl(first.s_addr) + static_cast<std::uint32_t>(offset))};
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    in_addr first{};
    if (argc != 5 || ::inet_pton(AF_INET, argv[1], &first) != 1) {
        std::fprintf(stderr, "usage: %s FIRST HOSTS CYCLES PAUSE_MS\n", argv[0]);
        return 2;
    }
    const int hosts = std::atoi(argv[2]);
    const int cycles = std::atoi(argv[3]);
    const int pauseMs = std::atoi(argv[4]);
    const tally::bench::FloorSocket socket;
    if (!socket.open()) {
        std::fprintf(stderr, "no ICMP socket may be opened\n");
        return 1;
    }
    const auto hostOf = [&first](int i) { return addressAfter(first, i); };
    for (int cycle = 0; cycle < cycles; ++cycle) {
        if (cycle > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        if (!tally::bench::floorBatches(socket, hosts, hostOf)) {
            std::fprintf(stderr, "a reply did not come within 2 s\n");
            return 1;
        }
    }
    return 0;
}
