#pragma once

#include "monitor/CompletionHandOver.h"

#include <QObject>

namespace tally {

// Hands ping completions to the thread this object was made on (the
// user-interface thread) as queued calls, run one at a time by its event
// loop. Calls still queued when the object goes are dropped by Qt.
class QueuedCompletion : public CompletionHandOver {
public:
    QueuedCompletion();
    void post(std::function<void()> call) override;

private:
    QObject receiver_;
};

} // namespace tally
