#pragma once

#include "platform/EchoPoller.h"
#include "platform/linux/IcmpSockets.h"
#include "platform/linux/NameLookups.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace tally {

// Echo requests of every checker on the thread that made the poller, which
// runs a Qt event loop (the user-interface thread): each request is sent as
// it is submitted (or, while sends are held, set up then and sent with the
// others held), on one ICMP socket per address family (a ping socket
// where the system allows one, else a raw one), and the event loop watches
// those sockets for every reply at once, each request with its own
// deadline. Sending and reading never wait: the sockets are non-blocking,
// and a reply's round trip is taken from the time the kernel received it,
// so a busy event loop delays when a result is told, never what it says.
// A reply or error report counts for a request when it matches its address
// and sequence number (and on a raw socket the identifier).
//
// Literal addresses are sent at once. A name goes to the program's name
// look-ups (NameLookups: a few threads, answers kept for minutes), so
// neither a slow resolver nor a hanging share keeps the other requests
// waiting. A request's time-out covers its look-up and its echo: a name not
// looked up within it fails the request ("name look-up timed out"), and the
// look-up's later answer serves the next checks.
//
// The sockets are opened when the poller is made and kept: the kernel
// starts stamping received packets a moment after the first socket asks for
// it, so they must be open before the first request, and while any socket
// wants the stamps they stay on. A socket that cannot be opened then is
// tried again, and its failure told, at the first request that needs it.
//
// submit() and the destructor must be called on the poller's thread; done
// runs there too, from the event loop or, when nothing could be sent,
// before submit() returns.
class SocketEchoPoller : public EchoPoller {
public:
    explicit SocketEchoPoller(std::shared_ptr<NameLookups> lookups = NameLookups::shared());
    // Requests still out end as not attempted.
    ~SocketEchoPoller() override;
    SocketEchoPoller(const SocketEchoPoller&) = delete;
    SocketEchoPoller& operator=(const SocketEchoPoller&) = delete;

    void submit(EchoRequest request, Done done) override;
    void holdSends() override;
    void sendHeld() override;

private:
    struct InFlight {
        Done done;
        icmp::Target target;
        std::uint16_t sequence = 0;
        std::uint64_t startUs = 0;
        std::uint64_t startRealUs = 0; // the same moment on the wall clock
        std::uint64_t deadlineUs = 0;
        std::string name; // the host name its address was looked up for, if any
    };
    struct Waiting {
        EchoRequest request;
        Done done;
        std::uint64_t deadlineUs = 0;
    };
    struct LookingUp {
        std::vector<Waiting> waiting;
        std::uint64_t ticket = 0;
    };
    struct Completed {
        Done done;
        EchoOutcome outcome;
    };
    struct FamilySocket {
        int fd = -1;
        bool raw = false;
        std::uint32_t ttl = 0; // as last set, 0 for none yet
        std::unique_ptr<QSocketNotifier> notifier;
    };
    // A request set up to be sent: its packet built, its socket open.
    struct Outgoing {
        Done done;
        icmp::Target target;
        std::string name;
        FamilySocket* socket = nullptr;
        std::vector<unsigned char> packet;
        sockaddr_storage to{};
        socklen_t toLength = 0;
        std::uint16_t sequence = 0;
        std::uint32_t ttl = 0;
        std::uint32_t timeOutMs = 0;
    };
    struct LookupMailbox;

    static constexpr std::size_t kLiteralTargetsKept = 4096;

    const icmp::Target* literalTarget(const std::string& host);
    void lookUp(EchoRequest request, Done done);
    void lookedUp(const std::string& host, const NameLookups::Answer& answer);
    void send(const EchoRequest& request, Done& done, icmp::Target target, std::uint64_t startUs,
              std::uint64_t deadlineUs, std::string name = {});
    // Builds what send() transmits; a request that cannot go ends here.
    std::optional<Outgoing> prepare(const EchoRequest& request, Done& done, icmp::Target target,
                                    std::string name);
    void transmit(Outgoing& outgoing, std::uint64_t startUs, std::uint64_t deadlineUs);
    bool openFamily(int family, FamilySocket& socket, EchoOutcome& failure);
    void closeSockets();
    void serviceSockets();
    void readReady();
    void readPackets(FamilySocket& socket, int family);
    void readErrorQueue(const FamilySocket& socket);
    void judge(const unsigned char* packet, std::size_t length, const sockaddr_storage& from,
               bool raw, std::uint64_t arrivedUs, std::uint64_t stampRealUs);
    void expire();
    void finish(std::size_t index, EchoOutcome outcome);
    void complete(Done done, EchoOutcome outcome);
    void tellCompleted();
    void rearm();

    const std::shared_ptr<NameLookups> lookups_;
    FamilySocket v4_;
    FamilySocket v6_;
    std::uint16_t identifier_ = 0;
    std::uint16_t nextSequence_ = 0;
    std::vector<InFlight> inFlight_;
    std::map<std::string, LookingUp> lookingUp_;                   // by host name
    std::unordered_map<std::string, icmp::Target> literalTargets_; // by address text
    std::vector<Completed> completed_;
    std::vector<Outgoing> held_;
    bool holding_ = false;
    std::vector<unsigned char> buffer_;
    std::uint64_t armedUs_ = 0; // what the deadline timer is set for
    std::shared_ptr<LookupMailbox> mailbox_;
    QObject context_; // receives look-ups and posted calls; gone with the poller
    QTimer deadline_;
};

} // namespace tally
