#pragma once

#include "fakes/CoreApplication.h"
#include "fakes/ManualHandOver.h"

#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace tally::test {

// Gives the calling thread an event dispatcher, as a thread not started by
// Qt has none until an event loop is made there: timers and socket
// notifiers made on it before that would never fire.
inline void prepareEventLoop() {
    ensureCoreApplication();
    const QEventLoop makesTheDispatcher;
}

// Runs the calling thread's Qt event loop until done() holds or the limit
// has passed, and says whether it holds: the wait for parts that work from
// the event loop of the thread that made them.
inline bool runEventsUntil(const std::function<bool()>& done,
                           std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    ensureCoreApplication();
    QEventLoop loop;
    QTimer tick; // so that the wait comes back to look at done()
    tick.start(5);
    const QDeadlineTimer deadline(limit.count());
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The test's plain hand-over beside the event loop: its calls run as the
// loop's parts hand them over, until done() holds or the limit has passed.
inline bool runHandOverUntil(ManualHandOver& handOver, const std::function<bool()>& done,
                             std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return runEventsUntil(
        [&] {
            handOver.runPending();
            return done();
        },
        limit);
}

} // namespace tally::test
