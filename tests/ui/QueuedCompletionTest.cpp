#include "ui/QueuedCompletion.h"

#include "monitor/HostChecker.h"
#include "platform/linux/IcmpSocketEcho.h"

#include <gtest/gtest.h>
#include <memory>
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

TEST(QueuedCompletionTest, ARealCheckOfLoopbackThroughTheEventLoop) {
    try {
        IcmpSocketEcho probe;
    } catch (const EchoSetupError& failure) {
        GTEST_SKIP() << "needs root or net.ipv4.ping_group_range: " << failure.what();
    }
    HostChecker checker(0, std::make_shared<IcmpSocketEchoFactory>(),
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

TEST(QueuedCompletionTest, QuittingDuringACheckDropsItsResults) {
    try {
        IcmpSocketEcho probe;
    } catch (const EchoSetupError& failure) {
        GTEST_SKIP() << "needs root or net.ipv4.ping_group_range: " << failure.what();
    }
    int events = 0;
    {
        auto handOver = std::make_shared<QueuedCompletion>();
        HostChecker checker(0, std::make_shared<IcmpSocketEchoFactory>(), handOver);
        checker.setPingCount(4);
        checker.setHostName("127.0.0.1");
        checker.setEvents({.onLink = [&](HostChecker&) { ++events; },
                           .onNoLink = [&](HostChecker&) { ++events; }});
        checker.startCheck();
    } // the program ends its checker and hand-over with the pings under way
    ASSERT_TRUE(QTest::qWaitFor([] { return EchoJob::running() == 0; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 0);
}

} // namespace
} // namespace tally
