/*
 * Runs one check of a service address: an address that does not parse, or a missing poller, ends
 * the check at once with a detail message and calls finished on the caller's thread. Otherwise the
 * address and time-out become a request, and the poller's callback stores its outcome before
 * calling finished.
 */
#include "monitor/ServiceCheck.h"

#include "platform/ServicePoller.h"

namespace tally {

namespace {

ServiceRequest requestFor(const ServiceAddress& address, std::uint32_t timeOutMs) {
    ServiceRequest request;
    // Any kind other than Tcp is sent as an Http request.
    request.kind =
        address.kind == ProbeKind::Tcp ? ServiceRequest::Kind::Tcp : ServiceRequest::Kind::Http;
    request.host = address.host;
    request.port = address.port;
    request.url = address.text;
    request.timeOutMs = timeOutMs;
    return request;
}

} // namespace

void ServiceCheck::start(ServicePoller* poller, std::function<void()> finished) {
    if (!address_.valid()) {
        outcome_.detail = "Not a service address: " + address_.error;
        finished();
        return;
    }
    if (poller == nullptr) {
        outcome_.detail = std::string("No ") + probeKindName(address_.kind) + " check available";
        finished();
        return;
    }
    // The callback captures this, so the check must stay alive until the poller has called it.
    poller->submit(requestFor(address_, timeOutMs_),
                   [this, finished = std::move(finished)](ProbeOutcome outcome) {
                       outcome_ = std::move(outcome);
                       finished();
                   });
}

} // namespace tally
