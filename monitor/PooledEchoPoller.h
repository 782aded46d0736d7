#pragma once

#include "platform/EchoPoller.h"

#include <memory>

namespace tally {

class IcmpEchoFactory;
class PingWorkerPool;

// Runs each request on a worker of the pool with an echo object of its
// own: for echo objects that can only wait for their one reply.
class PooledEchoPoller : public EchoPoller {
public:
    PooledEchoPoller(std::shared_ptr<const IcmpEchoFactory> factory,
                     std::shared_ptr<PingWorkerPool> workers);

    void submit(EchoRequest request, Done done) override;

    // One request with a fresh echo object, on the calling thread.
    static EchoOutcome runEcho(const IcmpEchoFactory& factory, const EchoRequest& request);

private:
    std::shared_ptr<const IcmpEchoFactory> factory_;
    std::shared_ptr<PingWorkerPool> workers_;
};

} // namespace tally
