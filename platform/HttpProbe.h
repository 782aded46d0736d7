#pragma once

#include "platform/ProbeOutcome.h"

#include <cstdint>
#include <string>

namespace tally {

// Up when a GET of the URL is answered with a status below 400, after at
// most kMaxRedirects redirects, over verified TLS for https. Only the status
// matters: the body is not read. The time-out covers the whole request,
// redirects included. Blocks its caller (a worker thread); may be called
// from several threads at once.
class HttpProbe {
public:
    static constexpr int kMaxRedirects = 5;

    virtual ~HttpProbe() = default;
    virtual ProbeOutcome get(const std::string& url, std::uint32_t timeOutMs) const = 0;
};

} // namespace tally
