#pragma once

#include "platform/ServicePoller.h"

#include <curl/curl.h>
#include <string>

namespace tally {

// One service check as a libcurl transfer, for a multi handle to drive. A
// tcp check is a connect-only transfer, so the name is looked up by
// libcurl's own resolver within the time-out; an http check is a GET that
// stops at the first body byte. Certificates and host names are verified,
// redirects followed only to http and https, a fresh connection is made for
// every check, and the proxy of the usual variables (http_proxy,
// https_proxy, no_proxy) is used for http only.
class CurlServiceTransfer {
public:
    // trustedCertificates: a file of certificates to trust instead of the
    // system's; empty for the system's. handle() is null when libcurl could
    // not make one.
    CurlServiceTransfer(ServiceRequest request, ServicePoller::Done done,
                        const std::string& trustedCertificates);
    ~CurlServiceTransfer();
    CurlServiceTransfer(const CurlServiceTransfer&) = delete;
    CurlServiceTransfer& operator=(const CurlServiceTransfer&) = delete;

    CURL* handle() const { return easy_; }

    // What the check found, once libcurl ended the transfer with result.
    ProbeOutcome outcome(CURLcode result) const;
    // Hands the outcome to the one who asked; call once.
    void finish(ProbeOutcome outcome);

    // The outcome of a check that was not attempted, saying why.
    static ProbeOutcome notAttempted(std::string why);

private:
    void configureTcp();
    void configureHttp(const std::string& trustedCertificates);
    ProbeOutcome tcpOutcome(CURLcode result) const;
    ProbeOutcome httpOutcome(CURLcode result) const;
    std::string errorText(CURLcode result) const;
    std::string peer() const;
    std::uint32_t microseconds(CURLINFO timing) const;

    static std::size_t stopAtBody(char*, std::size_t size, std::size_t count, void* self);

    ServiceRequest request_;
    ServicePoller::Done done_;
    CURL* easy_;
    bool bodyReached_ = false;
    char errors_[CURL_ERROR_SIZE] = {};
};

} // namespace tally
