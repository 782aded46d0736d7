#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tally {

// The outcome of one GET. ok is true only for a success status that arrived
// in full; body is then the response body as bytes.
struct HttpResult {
    bool ok = false;
    std::string body;
};

// A request under way. Destroying it aborts the request; its handlers are
// then never called.
class HttpRequest {
public:
    virtual ~HttpRequest() = default;
};

// Plain HTTP GET with redirects followed and a time-out, through the proxy
// that the system's settings name for the address. Characters that a URL
// cannot carry (spaces, control and 8-bit characters, a "%" that starts no
// escape) are escaped by the client on the wire, byte for byte; escapes
// already in the URL ("%0A") are sent as they are.
class HttpClient {
public:
    static constexpr int kDefaultTimeoutMs = 30'000;

    using Progress = std::function<void(std::int64_t received, std::int64_t total)>;
    using Finished = std::function<void(const HttpResult& result)>;

    virtual ~HttpClient() = default;

    // Starts a GET. finished is called exactly once from the event loop
    // (never from within get), also on failure and on time-out; progress may
    // be called before it. total is -1 when unknown.
    virtual std::unique_ptr<HttpRequest> get(const std::string& url, Progress progress,
                                             Finished finished) = 0;

    // Longest time one request may take in all, redirects included.
    virtual void setTimeoutMs(int milliseconds) = 0;
    virtual int timeoutMs() const = 0;
};

} // namespace tally
