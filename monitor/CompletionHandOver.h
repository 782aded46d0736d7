#pragma once

#include <functional>

namespace tally {

// Hands a result to the user-interface thread's event loop, which runs the
// handed-over calls one at a time in the order they arrived: a result is
// told after the call that produced it has returned. post() may be called
// from any thread (the service poller's ends its checks on its own).
class CompletionHandOver {
public:
    virtual ~CompletionHandOver() = default;
    virtual void post(std::function<void()> call) = 0;
};

} // namespace tally
