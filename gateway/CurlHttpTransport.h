#pragma once

#include "gateway/HttpTransport.h"

namespace tally::gateway {

// Outgoing HTTP(S) requests with libcurl: no redirects, time-outs, the
// answer's body read and dropped (only the status counts).
class CurlHttpTransport : public HttpTransport {
public:
    HttpOutcome perform(const OutgoingHttpRequest& request) override;
};

} // namespace tally::gateway
