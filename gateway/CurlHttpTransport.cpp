/*
 * Sends one HTTP(S) request per call through a fresh libcurl easy handle and reports only whether
 * the transfer completed and, if so, its status code. perform copies the method, body, headers and
 * basic login from the request onto the handle, discards the response body through dropBody and
 * turns any libcurl failure into error text. The handle and the header list are owned by
 * unique_ptrs, so both are freed on every return path.
 */
#include "gateway/CurlHttpTransport.h"

#include <algorithm>
#include <curl/curl.h>
#include <memory>

namespace tally::gateway {
namespace {

// Claims every byte as consumed; returning less than size * count would make libcurl abort the
// transfer with a write error.
std::size_t dropBody(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

} // namespace

HttpOutcome CurlHttpTransport::perform(const OutgoingHttpRequest& request) {
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   &curl_easy_cleanup);
    if (!curl)
        return {false, 0, "could not start the HTTP client"};
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr,
                                                                        &curl_slist_free_all);
    for (const std::string& header : request.headers)
        headers.reset(curl_slist_append(headers.release(), header.c_str()));
    char error[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    // Limits the URL to these two schemes, so a configured URL cannot make libcurl speak another
    // protocol.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    if (request.method == "POST") {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        // libcurl does not copy POSTFIELDS; the request's body outlives the call because perform
        // returns only after the transfer.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.c_str());
        // An explicit size sends the whole body even if it holds a NUL byte, instead of stopping
        // at the first one.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    }
    if (!request.user.empty()) {
        curl_easy_setopt(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(handle, CURLOPT_USERNAME, request.user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, request.password.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &dropBody);
    // libcurl then uses no signals for its time-outs, which matters because transfers run on
    // several threads at once.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(request.timeoutSeconds));
    // The connect phase gets at most 15 seconds: a 30 s request allows 15 s to connect, a 10 s
    // request allows 10 s.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(std::min(request.timeoutSeconds, 15)));
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    const CURLcode result = curl_easy_perform(handle);
    // Prefers libcurl's detailed message in the error buffer and falls back to the generic text
    // for the code when the buffer is empty.
    if (result != CURLE_OK)
        return {false, 0, error[0] != '\0' ? std::string(error) : curl_easy_strerror(result)};
    long status = 0;
    // A completed transfer counts as done whatever the code; a 404 still returns true with status
    // 404, and the caller judges it.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return {true, status, {}};
}

} // namespace tally::gateway
