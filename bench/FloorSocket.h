#pragma once

#include <cstdint>
#include <string>

namespace tally::bench {

// The floor the check cycle is measured against: one ICMP socket that sends
// echo requests and reads replies, nothing else. A ping socket where the
// system allows one, else a raw socket, which also sees other traffic.
class FloorSocket {
public:
    FloorSocket();
    ~FloorSocket();
    FloorSocket(const FloorSocket&) = delete;
    FloorSocket& operator=(const FloorSocket&) = delete;
    bool open() const { return socket_ >= 0; }

    void send(const std::string& host, std::uint16_t sequence) const;
    // Reads one packet within the time-out; true when it was one of our replies.
    bool readReply(bool& timedOut) const;

private:
    static constexpr std::uint16_t kIdentifier = 0x7A11;

    int socket_ = -1;
    bool raw_ = false;
};

// One cycle at the floor: the two echoes of each of a batch's twelve hosts
// sent, then every reply read, batch after batch. False when a reply did not
// come within 2 s.
template <typename HostOf> bool floorBatches(const FloorSocket& socket, int hosts, HostOf hostOf) {
    std::uint16_t sequence = 0;
    for (int first = 0; first < hosts; first += 12) {
        const int batch = hosts - first < 12 ? hosts - first : 12;
        for (int i = first; i < first + batch; ++i) {
            socket.send(hostOf(i), ++sequence);
            socket.send(hostOf(i), ++sequence);
        }
        for (int replies = 0; replies < 2 * batch;) {
            bool timedOut = false;
            if (socket.readReply(timedOut))
                ++replies;
            if (timedOut)
                return false;
        }
    }
    return true;
}

} // namespace tally::bench
