#include "platform/linux/CurlServiceTransfer.h"

#include <system_error>
#include <utility>

namespace tally {

namespace {

// Where a connect-only transfer goes: the scheme only picks the port
// handling, nothing is sent.
std::string connectUrl(const std::string& host, std::uint16_t port) {
    const bool ipv6 = host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
}

} // namespace

CurlServiceTransfer::CurlServiceTransfer(ServiceRequest request, ServicePoller::Done done,
                                         const std::string& trustedCertificates)
    : request_(std::move(request)), done_(std::move(done)), easy_(curl_easy_init()) {
    if (easy_ == nullptr)
        return;
    const long timeOut = static_cast<long>(request_.timeOutMs);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, timeOut);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, timeOut);
    curl_easy_setopt(easy_, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy_, CURLOPT_FORBID_REUSE, 1L);
    // Every check looks the name up again, as a device may have moved.
    curl_easy_setopt(easy_, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
    // A lookup still hanging at the time-out is left behind rather than
    // waited for.
    curl_easy_setopt(easy_, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errors_);
    if (request_.kind == ServiceRequest::Kind::Tcp)
        configureTcp();
    else
        configureHttp(trustedCertificates);
}

CurlServiceTransfer::~CurlServiceTransfer() {
    if (easy_ != nullptr)
        curl_easy_cleanup(easy_);
}

void CurlServiceTransfer::configureTcp() {
    curl_easy_setopt(easy_, CURLOPT_URL, connectUrl(request_.host, request_.port).c_str());
    curl_easy_setopt(easy_, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(easy_, CURLOPT_PROXY, "");
}

void CurlServiceTransfer::configureHttp(const std::string& trustedCertificates) {
    curl_easy_setopt(easy_, CURLOPT_URL, request_.url.c_str());
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, static_cast<long>(ServiceRequest::kMaxRedirects));
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!trustedCertificates.empty())
        curl_easy_setopt(easy_, CURLOPT_CAINFO, trustedCertificates.c_str());
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, "TallyLamp/2.22 service check");
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlServiceTransfer::stopAtBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
}

// Once the status line and headers of the final answer are in, its body is
// of no interest: the first body bytes end the transfer. (Bodies of
// redirects that are followed never reach here.)
std::size_t CurlServiceTransfer::stopAtBody(char*, std::size_t size, std::size_t count,
                                            void* self) {
    if (size * count != 0)
        static_cast<CurlServiceTransfer*>(self)->bodyReached_ = true;
    return 0;
}

ProbeOutcome CurlServiceTransfer::outcome(CURLcode result) const {
    return request_.kind == ServiceRequest::Kind::Tcp ? tcpOutcome(result) : httpOutcome(result);
}

void CurlServiceTransfer::finish(ProbeOutcome outcome) {
    ServicePoller::Done done = std::move(done_);
    if (done)
        done(std::move(outcome));
}

ProbeOutcome CurlServiceTransfer::notAttempted(std::string why) {
    ProbeOutcome outcome;
    outcome.detail = why;
    outcome.shortage = std::move(why);
    return outcome;
}

// The texts of a plain socket connect: "Connected to PEER port N",
// "Connection refused", "Connection timed out".
ProbeOutcome CurlServiceTransfer::tcpOutcome(CURLcode result) const {
    ProbeOutcome outcome;
    if (result == CURLE_OK) {
        outcome.up = true;
        outcome.peer = peer();
        // The connection alone, without the name lookup before it.
        const std::uint32_t lookup = microseconds(CURLINFO_NAMELOOKUP_TIME_T);
        const std::uint32_t connected = microseconds(CURLINFO_CONNECT_TIME_T);
        outcome.roundTripMicroseconds = connected > lookup ? connected - lookup : 0;
        outcome.detail = "Connected to " + outcome.peer + " port " + std::to_string(request_.port);
    } else if (result == CURLE_COULDNT_RESOLVE_HOST) {
        outcome.detail =
            "Unable to resolve " + request_.host + " (" + curl_easy_strerror(result) + ")";
    } else if (result == CURLE_OPERATION_TIMEDOUT) {
        outcome.detail = "Connection timed out";
    } else {
        long error = 0;
        curl_easy_getinfo(easy_, CURLINFO_OS_ERRNO, &error);
        outcome.detail =
            error != 0 ? std::error_code(static_cast<int>(error), std::generic_category()).message()
                       : errorText(result);
    }
    return outcome;
}

ProbeOutcome CurlServiceTransfer::httpOutcome(CURLcode result) const {
    ProbeOutcome outcome;
    outcome.peer = peer();
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    const bool answered = result == CURLE_OK || (result == CURLE_WRITE_ERROR && bodyReached_);
    if (!answered || status == 0) {
        outcome.detail = errorText(result);
        return outcome;
    }
    outcome.detail = "HTTP status " + std::to_string(status);
    outcome.up = status < 400;
    outcome.roundTripMicroseconds = microseconds(CURLINFO_TOTAL_TIME_T);
    return outcome;
}

std::string CurlServiceTransfer::errorText(CURLcode result) const {
    return errors_[0] != '\0' ? std::string(errors_) : std::string(curl_easy_strerror(result));
}

std::string CurlServiceTransfer::peer() const {
    const char* address = nullptr;
    if (curl_easy_getinfo(easy_, CURLINFO_PRIMARY_IP, &address) != CURLE_OK || address == nullptr)
        return {};
    return address;
}

std::uint32_t CurlServiceTransfer::microseconds(CURLINFO timing) const {
    curl_off_t took = 0;
    curl_easy_getinfo(easy_, timing, &took);
    return static_cast<std::uint32_t>(took);
}

} // namespace tally
