#include "platform/linux/CurlHttpProbe.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace tally {

namespace {

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

// Once the status line and headers of the final answer are in, its body is
// of no interest: the first body bytes end the transfer. (Bodies of
// redirects that are followed never reach here.)
struct BodyStop {
    bool stopped = false;
};

std::size_t stopAtBody(char*, std::size_t size, std::size_t count, void* state) {
    if (size * count == 0)
        return 0;
    static_cast<BodyStop*>(state)->stopped = true;
    return 0;
}

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void configure(CURL* easy, const std::string& url, std::uint32_t timeOutMs, BodyStop& body,
               char* errors, const std::string& trustedCertificates) {
    const long timeOut = static_cast<long>(timeOutMs);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeOut);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeOut);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(HttpProbe::kMaxRedirects));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!trustedCertificates.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, trustedCertificates.c_str());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "TallyLamp/2.22 service check");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, stopAtBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errors);
}

} // namespace

CurlHttpProbe::CurlHttpProbe(std::string trustedCertificates)
    : trustedCertificates_(std::move(trustedCertificates)) {
    initialiseOnce();
}

ProbeOutcome CurlHttpProbe::get(const std::string& url, std::uint32_t timeOutMs) const {
    ProbeOutcome outcome;
    const std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
    if (!easy) {
        outcome.detail = "No HTTP client could be set up";
        return outcome;
    }
    BodyStop body;
    char errors[CURL_ERROR_SIZE] = {};
    configure(easy.get(), url, timeOutMs, body, errors, trustedCertificates_);
    const CURLcode result = curl_easy_perform(easy.get());
    long status = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    const char* peer = nullptr;
    if (curl_easy_getinfo(easy.get(), CURLINFO_PRIMARY_IP, &peer) == CURLE_OK && peer != nullptr)
        outcome.peer = peer;
    const bool answered = result == CURLE_OK || (result == CURLE_WRITE_ERROR && body.stopped);
    if (!answered || status == 0) {
        outcome.detail = errors[0] != '\0' ? errors : curl_easy_strerror(result);
        return outcome;
    }
    outcome.detail = "HTTP status " + std::to_string(status);
    outcome.up = status < 400;
    curl_off_t took = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_TOTAL_TIME_T, &took);
    outcome.roundTripMicroseconds = static_cast<std::uint32_t>(took);
    return outcome;
}

} // namespace tally
