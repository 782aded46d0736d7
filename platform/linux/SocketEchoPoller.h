#pragma once

#include "platform/EchoPoller.h"
#include "platform/linux/IcmpSockets.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tally {

// Echo requests of every checker through one thread: it sends each request
// as it arrives, on one ICMP socket per address family (a ping socket where
// the system allows one, else a raw socket), and waits on those sockets for
// every reply at once, each request with its own deadline. A reply or error
// report counts for a request when it matches its address and sequence
// number (and on a raw socket the identifier). Names are resolved on the
// thread before the request is sent.
//
// The thread starts with the first request and waits for more; after
// idleEnd with nothing to do it closes its sockets and ends, so an idle
// program between check cycles keeps no thread for pinging, and the next
// request starts it again. A thread or wake-up descriptor that cannot be had
// fails only the requests submitted meanwhile, as a shortage, and the next
// request tries again.
class SocketEchoPoller : public EchoPoller {
public:
    static constexpr std::chrono::milliseconds kIdleEnd{5000};

    explicit SocketEchoPoller(std::chrono::milliseconds idleEnd = kIdleEnd) : idleEnd_(idleEnd) {}
    // Requests still out end as not attempted.
    ~SocketEchoPoller() override;
    SocketEchoPoller(const SocketEchoPoller&) = delete;
    SocketEchoPoller& operator=(const SocketEchoPoller&) = delete;

    void submit(EchoRequest request, Done done) override;

private:
    struct Queued {
        EchoRequest request;
        Done done;
    };
    struct InFlight {
        Done done;
        icmp::Target target;
        std::uint16_t sequence = 0;
        std::uint64_t startUs = 0;
        std::uint64_t deadlineUs = 0;
    };
    struct Completed {
        Done done;
        EchoOutcome outcome;
    };
    struct FamilySocket {
        int fd = -1;
        bool raw = false;
        std::uint32_t ttl = 0; // as last set, 0 for none yet
    };

    bool startThread(std::string& failure);
    void run();
    bool takeQueued(std::vector<Queued>& taken);
    bool retireWhenIdle();
    void send(Queued& queued);
    bool openFamily(int family, FamilySocket& socket, EchoOutcome& failure);
    int pollTimeoutMs() const;
    void readPackets(FamilySocket& socket, int family);
    void readErrorQueue(const FamilySocket& socket);
    void judge(const unsigned char* packet, std::size_t length, const sockaddr_storage& from,
               bool raw);
    void expire();
    void finish(std::size_t index, EchoOutcome outcome);
    void tellCompleted();
    void finishAll(std::vector<Queued>& queued, const std::string& why);

    const std::chrono::milliseconds idleEnd_;
    std::mutex mutex_;
    std::vector<Queued> queue_;
    bool stopping_ = false;
    bool running_ = false; // the thread has not ended yet
    bool asleep_ = false;  // the thread waits in poll with nothing queued
    int wake_ = -1;        // an eventfd
    std::thread thread_;

    // The thread's own.
    FamilySocket v4_;
    FamilySocket v6_;
    std::uint16_t identifier_ = 0;
    std::uint16_t nextSequence_ = 0;
    std::vector<InFlight> inFlight_;
    std::vector<Completed> completed_;
    std::vector<unsigned char> buffer_;
};

} // namespace tally
