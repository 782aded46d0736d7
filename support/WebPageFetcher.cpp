#include "support/WebPageFetcher.h"

#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "support/TextFields.h"

#include <optional>

namespace tally {

namespace {

// The client ends every request within its time-out; this margin only
// guards against a client that breaks that promise.
constexpr std::uint64_t kWaitMarginMs = 5'000;

} // namespace

std::string WebPageFetcher::fetchText(const std::string& url, bool convertBreaks) {
    std::optional<HttpResult> result;
    std::unique_ptr<HttpRequest> request =
        http_.get(url, {}, [&result](const HttpResult& finished) { result = finished; });

    const std::uint64_t start = clock_.monotonicMs();
    const std::uint64_t limit = static_cast<std::uint64_t>(http_.timeoutMs()) + kWaitMarginMs;
    while (!result) {
        wait_.processEventsOnce();
        const std::uint64_t now = clock_.monotonicMs();
        if (result || wait_.quitting() || now < start || now - start >= limit)
            break;
    }
    request.reset(); // aborts a request still under way

    std::string text = result && result->ok ? result->body : kFailedText;
    if (convertBreaks)
        text = replaceAll(text, "<br>", "\n");
    return text;
}

} // namespace tally
