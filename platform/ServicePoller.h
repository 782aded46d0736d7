#pragma once

#include "platform/ProbeOutcome.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tally {

// One check of a service as the checker asks for it. A tcp check is up when
// a connection to host and port opens (and is closed again at once); an http
// check is up when a GET of the URL is answered with a status from 100 to
// 399, after at most kMaxRedirects redirects, over verified TLS for https.
// Only the answer's head is read, at most kMaxHeadBytes of it; the body is
// never read, and the connection is closed at the verdict. The time-out
// covers the whole check: name lookup, connection, redirects.
struct ServiceRequest {
    enum class Kind { Tcp, Http };
    static constexpr int kMaxRedirects = 5;
    static constexpr int kMaxHeadBytes = 64 * 1024;

    Kind kind = Kind::Tcp;
    std::string host;       // tcp: name or address, IPv6 without brackets
    std::uint16_t port = 0; // tcp
    std::string url;        // http: the whole URL
    std::uint32_t timeOutMs = 2000;
};

// Runs service checks off the caller's thread, many at a time. submit() may
// be called from any thread and returns at once; done runs exactly once, on
// a thread of the poller's own or, when the check cannot be started at all
// (the outcome's shortage says why), on the calling thread before submit()
// returns.
class ServicePoller {
public:
    using Done = std::function<void(ProbeOutcome outcome)>;

    virtual ~ServicePoller() = default;
    virtual void submit(ServiceRequest request, Done done) = 0;
};

} // namespace tally
