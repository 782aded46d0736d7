/*
 * Builds the waits the logic uses so that the Qt windows keep handling events while it waits.
 */
#include "ui/QtUiWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace tally {

UiWait QtUiWait::make(std::function<bool()> quitting) {
    UiWait wait;
    wait.processEventsOnce = &QtUiWait::processEventsOnce;
    // An empty quitting function is not copied in, so the UiWait keeps its own default.
    if (quitting)
        wait.quitting = std::move(quitting);
    return wait;
}

void QtUiWait::processEventsOnce() {
    QEventLoop loop;
    QTimer::singleShot(kSliceMs, &loop, &QEventLoop::quit);
    loop.exec();
}

void QtUiWait::processPendingEvents() {
    QCoreApplication::processEvents();
}

} // namespace tally
