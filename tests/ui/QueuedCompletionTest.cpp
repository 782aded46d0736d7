#include "ui/QueuedCompletion.h"

#include "fakes/PingRights.h"
#include "monitor/HostChecker.h"
#include "platform/linux/SocketEchoPoller.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QTest>

namespace tally {
namespace {

TEST(QueuedCompletionTest, CallsFromWorkersRunOnTheInterfaceThreadInOrder) {
    QueuedCompletion handOver;
    std::vector<int> ran;
    std::vector<std::thread::id> ranOn;
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i)
            handOver.post([&, i] {
                ran.push_back(i);
                ranOn.push_back(std::this_thread::get_id());
            });
    });
    worker.join();
    EXPECT_TRUE(ran.empty()); // nothing runs before the event loop does
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 5; }, 10000));
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    for (const auto& id : ranOn)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(QueuedCompletionTest, CallsStillQueuedWhenItGoesAreDropped) {
    bool ran = false;
    {
        QueuedCompletion handOver;
        handOver.post([&] { ran = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

// A call that runs an event loop of its own (as a message box does) does not
// hold up the calls after it: that loop runs them, still in order.
TEST(QueuedCompletionTest, ACallRunningAnEventLoopLetsTheLaterCallsRun) {
    QueuedCompletion handOver;
    std::vector<std::string> ran;
    handOver.post([&] {
        ran.push_back("box opened");
        const bool rest = QTest::qWaitFor([&] { return ran.size() == 3; }, 5000);
        ran.push_back(rest ? "box closed" : "box closed, later calls held");
    });
    handOver.post([&] { ran.push_back("second"); });
    handOver.post([&] { ran.push_back("third"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 4; }, 10000));
    EXPECT_EQ(ran, (std::vector<std::string>{"box opened", "second", "third", "box closed"}));
}

// The program may end its hand-over from inside a call: what is still queued
// is dropped, and the running drain stops without touching it.
TEST(QueuedCompletionTest, EndedByOneOfItsOwnCallsDropsTheRest) {
    auto handOver = std::make_unique<QueuedCompletion>();
    int ran = 0;
    handOver->post([&] {
        ++ran;
        handOver.reset();
    });
    handOver->post([&] { ++ran; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return handOver == nullptr; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);
}

TEST(QueuedCompletionTest, ARealCheckOfLoopbackThroughTheEventLoop) {
    SKIP_WITHOUT_PINGING();
    HostChecker checker(0, std::make_shared<SocketEchoPoller>(),
                        std::make_shared<QueuedCompletion>());
    checker.setPingCount(2);
    checker.setHostName("127.0.0.1");
    std::vector<std::string> lines;
    int links = 0;
    checker.setEvents({
        .onLink = [&](HostChecker&) { ++links; },
        .onLog = [&](HostChecker&, const std::string&, std::string& msg, std::uint8_t&,
                     TLogStatus&) { lines.push_back(msg); },
    });
    checker.startCheck();
    ASSERT_TRUE(QTest::qWaitFor([&] { return links == 1; }, 10000));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("Ping for 127.0.0.1, received 1 bytes from 127.0.0.1 in ", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[2], "There is link to 127.0.0.1.");
}

// The real poller, counting the requests it has not ended yet.
class CountingPoller : public EchoPoller {
public:
    void submit(EchoRequest request, Done done) override {
        ++outstanding;
        real_.submit(std::move(request), [this, done = std::move(done)](EchoOutcome outcome) {
            --outstanding;
            done(std::move(outcome));
        });
    }
    int outstanding = 0;

private:
    SocketEchoPoller real_;
};

TEST(QueuedCompletionTest, QuittingDuringACheckDropsItsResults) {
    SKIP_WITHOUT_PINGING();
    auto poller = std::make_shared<CountingPoller>();
    int events = 0;
    {
        auto handOver = std::make_shared<QueuedCompletion>();
        HostChecker checker(0, poller, handOver);
        checker.setPingCount(4);
        checker.setHostName("127.0.0.1");
        checker.setEvents({.onLink = [&](HostChecker&) { ++events; },
                           .onNoLink = [&](HostChecker&) { ++events; }});
        checker.startCheck();
        ASSERT_EQ(poller->outstanding, 4);
    } // the program ends its checker and hand-over with the pings under way
    ASSERT_TRUE(QTest::qWaitFor([&] { return poller->outstanding == 0; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 0);
}

} // namespace
} // namespace tally
