/*
 * Submits each echo request as a job on the worker pool. On a worker thread, the job creates an
 * echo through the factory, sends it, and hands the outcome to the caller's callback. When no
 * worker can be had, the callback runs at once on the submitting thread with the shortage text.
 */
#include "monitor/PooledEchoPoller.h"

#include "monitor/PingWorkerPool.h"
#include "platform/IcmpStatus.h"

#include <utility>

namespace tally {

PooledEchoPoller::PooledEchoPoller(std::shared_ptr<const IcmpEchoFactory> factory,
                                   std::shared_ptr<PingWorkerPool> workers)
    : factory_(std::move(factory)), workers_(std::move(workers)) {}

void PooledEchoPoller::submit(EchoRequest request, Done done) {
    // The callback is shared so it is still reachable below when run() drops the job unrun.
    auto shared = std::make_shared<Done>(std::move(done));
    std::string failure;
    if (workers_->run([factory = factory_, request = std::move(request),
                       shared] { (*shared)(runEcho(*factory, request)); },
                      failure))
        return;
    EchoOutcome unsent;
    unsent.shortage = failure;
    (*shared)(std::move(unsent));
}

EchoOutcome PooledEchoPoller::runEcho(const IcmpEchoFactory& factory, const EchoRequest& request) {
    EchoOutcome outcome;
    std::unique_ptr<IcmpEcho> echo;
    try {
        echo = factory.create();
    } catch (const EchoSetupError& failure) {
        (failure.shortOfResources() ? outcome.shortage : outcome.setupError) = failure.what();
        return outcome;
    }
    echo->setDataSize(request.dataSize);
    echo->setTimeOut(request.timeOutMs);
    echo->setTtl(request.ttl);
    echo->setIpFlags(0);
    echo->setHost(request.host);
    // A non-zero result from sendEcho() counts as answered, and only then is the reply copied.
    outcome.answered = echo->sendEcho() != 0;
    if (outcome.answered)
        outcome.reply = echo->lastReply();
    else {
        outcome.errorText = echo->statusText();
        // The raw status text and a short reason drawn from the status are both kept for the
        // failure.
        outcome.reason = IcmpStatus::failureReason(echo->lastStatus());
    }
    return outcome;
}

} // namespace tally
