#include "ui/QtUiWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

namespace tally {
namespace {

// Handling what is pending once must not turn into a wait: a timer ticking
// every millisecond gets at most a tick or two in, where a wait slice of
// its own lets it tick through the whole slice.
TEST(QtUiWaitTest, PendingEventsAreHandledWithoutWaitingForMore) {
    QObject receiver;
    bool posted = false;
    QMetaObject::invokeMethod(
        &receiver, [&] { posted = true; }, Qt::QueuedConnection);
    int ticks = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, &receiver, [&] { ++ticks; });
    ticker.start(1);

    QtUiWait::processPendingEvents();
    EXPECT_TRUE(posted);
    EXPECT_LE(ticks, 2);

    ticks = 0;
    for (int step = 0; step < 3; ++step)
        QtUiWait::processEventsOnce();
    EXPECT_GE(ticks, 3) << "a wait step runs the event loop for its slice";
}

} // namespace
} // namespace tally
