#include "ui/BackgroundJob.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include <QCoreApplication>
#include <QTest>

namespace tally {
namespace {

TEST(BackgroundJobTest, WorkRunsOnAnotherThreadAndDoneOnThisOneAfterIt) {
    BackgroundJob job;
    std::thread::id workedOn;
    std::thread::id doneOn;
    bool workedBeforeDone = false;
    std::atomic<bool> worked{false};
    bool done = false;
    job.run(
        [&] {
            workedOn = std::this_thread::get_id();
            worked = true;
        },
        [&] {
            doneOn = std::this_thread::get_id();
            workedBeforeDone = worked;
            done = true;
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    EXPECT_NE(workedOn, std::this_thread::get_id());
    EXPECT_EQ(doneOn, std::this_thread::get_id());
    EXPECT_TRUE(workedBeforeDone);

    // A second job runs after the first, on a thread of its own again.
    done = false;
    job.run([&] { workedOn = std::this_thread::get_id(); }, [&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    EXPECT_NE(workedOn, std::this_thread::get_id());
}

// Program end while a job is under way: the job is waited for, never cut
// off, and its done does not run on a window that is gone.
TEST(BackgroundJobTest, GoingAwayWaitsForTheJobAndDropsItsDone) {
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    bool done = false;
    {
        BackgroundJob job;
        job.run(
            [&] {
                started = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                finished = true;
            },
            [&] { done = true; });
        while (!started)
            std::this_thread::yield();
    }
    EXPECT_TRUE(finished);
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
}

} // namespace
} // namespace tally
