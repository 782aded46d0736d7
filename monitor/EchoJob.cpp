#include "monitor/EchoJob.h"

#include "platform/IcmpEcho.h"

#include <memory>

namespace tally {

namespace {

std::string trimmedBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

void EchoJob::enter() {
    const int now = running_.fetch_add(1) + 1;
    int seen = peak_.load();
    while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
    }
}

void EchoJob::run(const IcmpEchoFactory& factory) {
    std::unique_ptr<IcmpEcho> echo;
    try {
        echo = factory.create();
    } catch (const EchoSetupError& failure) {
        (failure.shortOfResources() ? shortage_ : setupError_) = failure.what();
        return;
    }
    if (size_ != 0)
        echo->setDataSize(size_);
    if (timeOut_ != 0)
        echo->setTimeOut(static_cast<std::uint32_t>(timeOut_));
    if (ttl_ != 0)
        echo->setTtl(static_cast<std::uint32_t>(ttl_));
    echo->setIpFlags(0);
    echo->setHost(trimmedBlanks(hostName_));
    echoCount_ = echo->sendEcho();
    if (echoCount_ != 0) {
        const EchoReply& reply = echo->lastReply();
        replyAddressText_ = reply.addressText;
        roundTripTime_ = reply.roundTripTime;
        roundTripMicroseconds_ = reply.roundTripMicroseconds;
        replyDataSize_ = reply.dataSize;
    } else {
        errorText_ = echo->statusText();
    }
}

} // namespace tally
