/*
 * Resolves a host and port to stream addresses with getaddrinfo, then tries each address in the
 * order returned, using a non-blocking connect that waits in poll. One deadline is fixed before
 * the look-up, so time spent resolving comes out of the same time-out as the connects. The first
 * address that connects ends the search and reports its numeric address and the time of that
 * attempt alone. If none connects, the outcome carries the last address's error, or a time-out.
 * Two small owners free the address list and close each socket on every return path.
 */
#include "platform/linux/SocketTcpProbe.h"

#include <cerrno>
#include <chrono>
#include <memory>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace tally {

namespace {

using Clock = std::chrono::steady_clock;

// Deleter for the getaddrinfo list; unique_ptr calls it only for a non-null pointer, so wrapping a
// list that was never filled does nothing.
struct AddressListFree {
    void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};
using AddressList = std::unique_ptr<addrinfo, AddressListFree>;

// Owns one descriptor and closes it when it goes out of scope; a negative value means none, so a
// failed socket() result can be wrapped and tested the same way. Copying is deleted so the
// descriptor is closed exactly once.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// NI_NUMERICHOST gives the address as digits without a reverse look-up; an empty string is
// returned if even that fails.
std::string numericAddress(const addrinfo& address) {
    char text[NI_MAXHOST] = {};
    if (::getnameinfo(address.ai_addr, address.ai_addrlen, text, sizeof text, nullptr, 0,
                      NI_NUMERICHOST) != 0)
        return {};
    return text;
}

// Truncates to whole milliseconds and clamps at zero: 1.9 ms left gives 1, a passed deadline gives
// 0, so poll returns at once instead of getting a negative value, which would make it wait without
// limit.
int millisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// One address: 0 when the connection opened, else the error number.
int tryConnect(const addrinfo& address, Clock::time_point deadline) {
    // SOCK_NONBLOCK makes connect return EINPROGRESS instead of blocking past the deadline;
    // SOCK_CLOEXEC keeps the socket out of any program this process executes.
    const Descriptor socket(::socket(address.ai_family,
                                     address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                     address.ai_protocol));
    if (socket.get() < 0)
        return errno;
    // A non-blocking connect can still finish at once, so success here needs no wait.
    if (::connect(socket.get(), address.ai_addr, address.ai_addrlen) == 0)
        return 0;
    if (errno != EINPROGRESS)
        return errno;
    // The socket turns writable when the pending connect ends, whether it succeeded or failed;
    // SO_ERROR below tells which.
    pollfd waiting{.fd = socket.get(), .events = POLLOUT, .revents = 0};
    int ready = 0;
    // An interrupted poll is retried with the time left computed afresh, so signals neither end
    // the wait early nor stretch it past the deadline.
    do {
        ready = ::poll(&waiting, 1, millisecondsLeft(deadline));
    } while (ready < 0 && errno == EINTR);
    // Zero ready descriptors means the deadline passed with the connect still pending.
    if (ready == 0)
        return ETIMEDOUT;
    if (ready < 0)
        return errno;
    // SO_ERROR holds the pending connect's result: 0 when connected, else its error, such as
    // ECONNREFUSED.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

} // namespace

ProbeOutcome SocketTcpProbe::connect(const std::string& host, std::uint16_t port,
                                     std::uint32_t timeOutMs) const {
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::milliseconds(timeOutMs);
    ProbeOutcome outcome;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The port goes in as decimal service text so each returned address carries it; AF_UNSPEC
    // allows both IPv4 and IPv6 results.
    const int resolved = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    // Wrapped before the result is checked, so the list is freed on the failure return too.
    const AddressList addresses(found);
    if (resolved != 0) {
        outcome.detail = "Unable to resolve " + host + " (" + ::gai_strerror(resolved) + ")";
        return outcome;
    }
    // Starts as ETIMEDOUT so that when the look-up used up the whole time-out and no address is
    // tried, the outcome reads as a time-out.
    int error = ETIMEDOUT;
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        // Once time is up the remaining addresses are not tried; without this check each would
        // still get a socket and a zero-length poll.
        if (millisecondsLeft(deadline) == 0)
            break;
        // The round trip is measured from this attempt only, leaving out the look-up and earlier
        // addresses that failed.
        const auto attempt = Clock::now();
        error = tryConnect(*address, deadline);
        if (error != 0)
            continue;
        outcome.up = true;
        outcome.peer = numericAddress(*address);
        outcome.roundTripMicroseconds = static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - attempt).count());
        outcome.detail = "Connected to " + outcome.peer + " port " + std::to_string(port);
        return outcome;
    }
    // Reports only the last address tried; errors of earlier addresses are overwritten.
    outcome.detail = error == ETIMEDOUT ? std::string("Connection timed out")
                                        : std::error_code(error, std::generic_category()).message();
    return outcome;
}

} // namespace tally
