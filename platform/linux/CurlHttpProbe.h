#pragma once

#include "platform/HttpProbe.h"

#include <string>

namespace tally {

// The HTTP check through libcurl: certificates and host names verified,
// redirects followed only to http and https, the proxy taken from the usual
// variables (http_proxy, https_proxy, no_proxy).
class CurlHttpProbe : public HttpProbe {
public:
    // trustedCertificates: a file of certificates to trust instead of the
    // system's; empty for the system's.
    explicit CurlHttpProbe(std::string trustedCertificates = {});

    ProbeOutcome get(const std::string& url, std::uint32_t timeOutMs) const override;

private:
    std::string trustedCertificates_;
};

} // namespace tally
