#pragma once

#include "fakes/VethNamespace.h"

#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tally::test {

// A host whose echo replies come late and some not at all: a namespace of
// the test's own (VethNamespace), with every answered echo delayed by kDelayMs and about
// kLossPercent of them lost.
//
// Where the kernel has the netem queueing discipline, it delays and drops the
// namespace's replies at random. Elsewhere the kernel's own replies are
// switched off and a responder thread inside the namespace answers each echo
// request after the delay, leaving out requests 2 to 6 of every twelve: with
// two echoes per check and a lost pair sent once more, of every five checks
// one loses all four of its echoes, one loses one of two, and three lose none
// (5 of 12 echoes, kResponderLossPercent).
//
// Addresses come from 198.18.0.0/16 (benchmarking range), one /30 per
// process. Needs root; ready() says whether it could be built.
class SlowLossyHost {
public:
    static constexpr int kDelayMs = 20;
    static constexpr int kLossPercent = 30;
    static constexpr int kResponderLossPercent = 42;

    SlowLossyHost() : namespace_(linkOfThisProcess()) {
        if (!namespace_.ready())
            return;
        const VethNamespace::Link& link = namespace_.link();
        netem_ = namespace_.runInside("tc qdisc add dev " + link.inner + " root netem delay " +
                                      std::to_string(kDelayMs) + "ms loss " +
                                      std::to_string(kLossPercent) + "% 2>/dev/null");
        if (netem_) {
            ready_ = true;
            return;
        }
        ready_ =
            namespace_.runInside("sysctl -qw net.ipv4.icmp_echo_ignore_all=1") && startResponder();
    }
    ~SlowLossyHost() {
        stop_ = true;
        if (responder_.joinable())
            responder_.join();
    }
    SlowLossyHost(const SlowLossyHost&) = delete;
    SlowLossyHost& operator=(const SlowLossyHost&) = delete;

    bool ready() const { return ready_; }
    const std::string& address() const { return namespace_.link().address; }
    // The kernel's netem loses echoes at random; the responder loses exactly
    // the pattern above.
    bool randomLoss() const { return netem_; }
    static const char* skipReason() {
        return "needs root to create a network namespace with a slow, lossy host";
    }

private:
    struct Reply {
        std::chrono::steady_clock::time_point due;
        sockaddr_in to;
        std::vector<unsigned char> packet;
    };

    static VethNamespace::Link linkOfThisProcess() {
        const unsigned id = static_cast<unsigned>(::getpid());
        const std::string suffix = std::to_string(id % 100000);
        const std::string prefix = "198.18." + std::to_string((id / 64) % 256) + ".";
        const unsigned base = (id % 64) * 4;
        return {.name = "tally-lossy-" + suffix,
                .outer = "tlla" + suffix,
                .inner = "tllb" + suffix,
                .localAddress = prefix + std::to_string(base + 1),
                .address = prefix + std::to_string(base + 2)};
    }

    static bool dropped(unsigned request) {
        const unsigned place = request % 12;
        return place >= 2 && place <= 6;
    }

    static std::uint16_t checksum(const std::vector<unsigned char>& bytes) {
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            sum += static_cast<std::uint32_t>(bytes[i] << 8 | bytes[i + 1]);
        if (bytes.size() % 2 != 0)
            sum += static_cast<std::uint32_t>(bytes.back() << 8);
        while (sum >> 16 != 0)
            sum = (sum & 0xFFFF) + (sum >> 16);
        return static_cast<std::uint16_t>(~sum);
    }

    // The socket is opened inside the namespace and stays there; the
    // responder thread owns it.
    bool startResponder() {
        std::atomic<int> opened{0}; // 1 ready, -1 failed
        responder_ = std::thread([this, &opened] {
            const int space =
                ::open(("/run/netns/" + namespace_.link().name).c_str(), O_RDONLY | O_CLOEXEC);
            const bool entered = space >= 0 && ::setns(space, CLONE_NEWNET) == 0;
            if (space >= 0)
                ::close(space);
            const int socket =
                entered ? ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP) : -1;
            opened = socket >= 0 ? 1 : -1;
            if (socket >= 0) {
                answer(socket);
                ::close(socket);
            }
        });
        while (opened == 0)
            std::this_thread::yield();
        return opened == 1;
    }

    void answer(int socket) {
        std::deque<Reply> replies; // in due order: every reply waits as long
        unsigned requests = 0;
        while (!stop_) {
            const auto now = std::chrono::steady_clock::now();
            while (!replies.empty() && replies.front().due <= now) {
                const Reply& reply = replies.front();
                ::sendto(socket, reply.packet.data(), reply.packet.size(), 0,
                         reinterpret_cast<const sockaddr*>(&reply.to), sizeof reply.to);
                replies.pop_front();
            }
            pollfd ready{socket, POLLIN, 0};
            if (::poll(&ready, 1, 2) <= 0)
                continue;
            std::array<unsigned char, 2048> buffer{};
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t length = ::recvfrom(socket, buffer.data(), buffer.size(), 0,
                                              reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (length < 20)
                continue;
            const std::size_t header = static_cast<std::size_t>(buffer[0] & 0x0F) * 4;
            if (static_cast<std::size_t>(length) < header + 8 || buffer[header] != 8)
                continue; // not an echo request
            if (dropped(requests++))
                continue;
            std::vector<unsigned char> packet(buffer.begin() + static_cast<long>(header),
                                              buffer.begin() + length);
            packet[0] = 0; // echo reply, same identifier, sequence and data
            packet[2] = packet[3] = 0;
            const std::uint16_t sum = checksum(packet);
            packet[2] = static_cast<unsigned char>(sum >> 8);
            packet[3] = static_cast<unsigned char>(sum & 0xFF);
            replies.push_back(
                {std::chrono::steady_clock::now() + std::chrono::milliseconds(kDelayMs), from,
                 std::move(packet)});
        }
    }

    VethNamespace namespace_;
    bool netem_ = false;
    bool ready_ = false;
    std::atomic<bool> stop_{false};
    std::thread responder_;
};

} // namespace tally::test
