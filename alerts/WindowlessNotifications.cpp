/*
 * Queues gateway URLs and runs them one at a time through the HTTP client. sendGatewayRequest
 * queues a URL and starts it when idle. Each finish logs its outcome and starts the next, and the
 * observer hears progress and the final answer.
 */
#include "alerts/WindowlessNotifications.h"

#include "alerts/NotificationOutcome.h"
#include "core/EventLog.h"
#include "platform/HttpClient.h"

namespace tally {

WindowlessNotifications::WindowlessNotifications(HttpClient& http, EventLog& log, UiWait wait)
    : http_(http), log_(log), wait_(std::move(wait)) {}

WindowlessNotifications::~WindowlessNotifications() = default;

void WindowlessNotifications::sendGatewayRequest(const std::string& url) {
    pending_.push_back(url);
    if (!busy())
        startNext();
}

void WindowlessNotifications::startNext() {
    // The queue is non-empty here: sendGatewayRequest has just pushed, and onFinished checks
    // before calling.
    const std::string url = pending_.front();
    pending_.pop_front();
    request_ = http_.get(
        url,
        [this](std::int64_t received, std::int64_t) {
            if (observer_ != nullptr)
                observer_->answerProgress(received);
        },
        [this](const HttpResult& result) { onFinished(result); });
}

int WindowlessNotifications::timeoutMs() const {
    return http_.timeoutMs();
}

void WindowlessNotifications::onFinished(const HttpResult& result) {
    // Still running its own handler: kept until the next answer.
    finished_ = std::move(request_);
    log_.addToLog(NotificationOutcome::logMessage(result.ok, result.body),
                  NotificationOutcome::logPriority(result.ok, result.body));
    if (!pending_.empty())
        startNext();
    else if (observer_ != nullptr)
        observer_->allAnswered();
}

void WindowlessNotifications::waitUntilNotificationHidden() {
    // Every request ends within the client's time-out, so this wait ends.
    while (busy() && !wait_.quitting())
        wait_.processEventsOnce();
}

} // namespace tally
