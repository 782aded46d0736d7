#pragma once

#include <functional>

namespace tally {

// Hands work from a ping thread to the user-interface thread, which runs the
// handed-over calls one at a time in the order they arrived. post() may be
// called from any thread.
class CompletionHandOver {
public:
    virtual ~CompletionHandOver() = default;
    virtual void post(std::function<void()> call) = 0;
};

} // namespace tally
