#pragma once

#include <string>
#include <vector>

namespace tally::gateway {

struct OutgoingHttpRequest {
    std::string method = "GET"; // "GET" or "POST"
    std::string url;
    std::vector<std::string> headers; // "Name: value"
    std::string body;
    std::string user; // basic authentication when not empty
    std::string password;
    int timeoutSeconds = 30;
    friend bool operator==(const OutgoingHttpRequest&, const OutgoingHttpRequest&) = default;
};

struct HttpOutcome {
    bool answered = false; // false: no HTTP answer at all (see error)
    long status = 0;
    std::string error;
};

// Performs one HTTP request; blocking.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual HttpOutcome perform(const OutgoingHttpRequest& request) = 0;
};

} // namespace tally::gateway
