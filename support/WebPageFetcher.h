#pragma once

#include "support/UiWait.h"

#include <string>

namespace tally {

class Clock;
class HttpClient;

// Fetches one web page by HTTP GET and returns its body as text. Every
// failure (no connection, an error status, the time-out, quitting) gives the
// text "failed". The wait keeps the user interface running.
class WebPageFetcher {
public:
    static constexpr const char* kFailedText = "failed";

    WebPageFetcher(HttpClient& http, const Clock& clock, UiWait wait)
        : http_(http), clock_(clock), wait_(std::move(wait)) {}

    // With convertBreaks, every "<br>" in any letter case becomes one LF.
    std::string fetchText(const std::string& url, bool convertBreaks);

private:
    HttpClient& http_;
    const Clock& clock_;
    UiWait wait_;
};

} // namespace tally
