// Counts the ICMP echo requests that arrive on one interface, as the devices
// see them, with the kernel's receive stamp of each, and groups them into
// cycles: a pause longer than --gap-ms ends a cycle. Prints, per cycle, the
// requests seen and the span from the first to the last of them.
//
// Usage: echo_request_counter --interface IF [--cycles N] [--gap-ms G]
//                             [--seconds S] [--ready FILE] [--stamps yes]
// Ends once N cycles are complete (default 3), after S seconds (default 120)
// or on SIGTERM/SIGINT, printing what it has. --ready names a file written
// once the capture is open, so a caller starts sending only then. Needs
// CAP_NET_RAW (an AF_PACKET socket). --stamps yes also prints each request's
// time from its cycle's first, in microseconds, to see where a cycle waits.
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

struct Options {
    std::string interface;
    std::string readyFile;
    int cycles = 3;
    long gapNs = 200'000'000;
    int seconds = 120;
    bool stamps = false;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--interface")
            options.interface = value;
        else if (name == "--ready")
            options.readyFile = value;
        else if (name == "--cycles")
            options.cycles = std::atoi(value);
        else if (name == "--gap-ms")
            options.gapNs = std::atol(value) * 1'000'000L;
        else if (name == "--seconds")
            options.seconds = std::atoi(value);
        else if (name == "--stamps")
            options.stamps = std::string_view(value) == "yes";
        else
            return false;
    }
    return argc % 2 == 1 && !options.interface.empty() && options.cycles > 0 && options.gapNs > 0 &&
           options.seconds > 0;
}

long nowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1'000'000'000L + now.tv_nsec;
}

// An AF_PACKET socket on one interface, handing IPv4 packets without their
// link header, each with the kernel's receive stamp.
class Capture {
public:
    explicit Capture(const std::string& interface) {
        const unsigned index = ::if_nametoindex(interface.c_str());
        socket_ = index == 0 ? -1 : ::socket(AF_PACKET, SOCK_DGRAM, htons(ETH_P_IP));
        if (socket_ < 0)
            return;
        const int on = 1;
        ::setsockopt(socket_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
        sockaddr_ll where{};
        where.sll_family = AF_PACKET;
        where.sll_protocol = htons(ETH_P_IP);
        where.sll_ifindex = static_cast<int>(index);
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
            ::close(socket_);
            socket_ = -1;
        }
    }
    ~Capture() {
        if (socket_ >= 0)
            ::close(socket_);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    bool open() const { return socket_ >= 0; }

    // Waits up to waitMs; the stamp of an incoming echo request, else -1.
    long nextRequestNs(int waitMs) const {
        pollfd watch{socket_, POLLIN, 0};
        if (::poll(&watch, 1, waitMs) <= 0)
            return -1;
        unsigned char packet[128];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        iovec part{packet, sizeof packet};
        sockaddr_ll from{};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t length = ::recvmsg(socket_, &message, MSG_DONTWAIT);
        if (length <= 0 || from.sll_pkttype == PACKET_OUTGOING || !isEchoRequest(packet, length))
            return -1;
        for (cmsghdr* item = CMSG_FIRSTHDR(&message); item != nullptr;
             item = CMSG_NXTHDR(&message, item)) {
            if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SCM_TIMESTAMPNS) {
                timespec stamp{};
                std::memcpy(&stamp, CMSG_DATA(item), sizeof stamp);
                return stamp.tv_sec * 1'000'000'000L + stamp.tv_nsec;
            }
        }
        return nowNs();
    }

private:
    static bool isEchoRequest(const unsigned char* packet, ssize_t length) {
        if (length < 20 || (packet[0] >> 4) != 4 || packet[9] != IPPROTO_ICMP)
            return false;
        const auto header = static_cast<ssize_t>(packet[0] & 0x0F) * 4;
        return length > header && packet[header] == ICMP_ECHO;
    }

    int socket_ = -1;
};

struct Cycle {
    long firstNs = 0;
    long lastNs = 0;
    int requests = 0;
    std::vector<long> stamps;
};

void print(const std::vector<Cycle>& cycles, bool stamps) {
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        std::printf("cycle %zu requests %d span_ms %.3f\n", i + 1, cycles[i].requests,
                    static_cast<double>(cycles[i].lastNs - cycles[i].firstNs) / 1e6);
        if (!stamps)
            continue;
        for (const long stamp : cycles[i].stamps)
            std::printf(" %ld", (stamp - cycles[i].firstNs) / 1000);
        std::printf("\n");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s --interface IF [--cycles N] [--gap-ms G] [--seconds S] "
                     "[--ready FILE]\n",
                     argv[0]);
        return 2;
    }
    const Capture capture(options.interface);
    if (!capture.open()) {
        std::fprintf(stderr, "cannot capture on %s: %s\n", options.interface.c_str(),
                     std::strerror(errno));
        return 1;
    }
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    if (!options.readyFile.empty())
        std::ofstream(options.readyFile) << "ready\n";
    std::vector<Cycle> cycles;
    const long endNs = nowNs() + options.seconds * 1'000'000'000L;
    while (stopRequested == 0 && nowNs() < endNs) {
        const long stamp = capture.nextRequestNs(20);
        const bool lastCycleOver =
            !cycles.empty() && nowNs() - cycles.back().lastNs > options.gapNs;
        if (stamp < 0) {
            if (lastCycleOver && static_cast<int>(cycles.size()) >= options.cycles)
                break;
            continue;
        }
        if (cycles.empty() || stamp - cycles.back().lastNs > options.gapNs) {
            if (static_cast<int>(cycles.size()) >= options.cycles)
                break;
            cycles.push_back({stamp, stamp, 0, {}});
        }
        cycles.back().stamps.push_back(stamp);
        cycles.back().lastNs = stamp;
        ++cycles.back().requests;
    }
    print(cycles, options.stamps);
    return static_cast<int>(cycles.size()) >= options.cycles ? 0 : 3;
}
