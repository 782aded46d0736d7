/*
 * Tests disk measurement in three layers: a statvfs-based reader checked against the file system,
 * a time limit that reports a share not answering in time as absent, and a pooled survey that
 * measures several paths on workers and hands the figures back through a posted call.
 * StuckDiskSpace stands in for a hung share: each measure call blocks on a condition variable
 * until release, so tests can count callers, blocked waiters and shared_ptr owners. Those counts
 * show when workers start, how many run at once and when they let go. SurveyRun plays the
 * user-interface thread with a manual queue that runs posted calls only when the test drives it.
 */
#include "fakes/HungMount.h"
#include "fakes/ManualHandOver.h"
#include "fakes/PollUntil.h"
#include "fakes/TemporaryFolder.h"
#include "platform/linux/PooledDiskSurvey.h"
#include "platform/linux/StatvfsDiskSpace.h"
#include "platform/linux/TimeLimitedDiskSpace.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <optional>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

namespace tally {
namespace {

using namespace std::chrono_literals;

// Only the total is compared exactly with std::filesystem::space's capacity for the same folder;
// free bytes are held between zero and the total.
TEST(StatvfsDiskSpaceTest, MeasuresTheVolumeOfAFolder) {
    test::TemporaryFolder folder;
    StatvfsDiskSpace disks;
    const DiskMeasurement measured = disks.measure(folder.path().string());
    const auto space = std::filesystem::space(folder.path());
    EXPECT_TRUE(measured.directoryExists);
    EXPECT_EQ(measured.totalBytes, static_cast<std::int64_t>(space.capacity));
    EXPECT_LE(measured.freeBytes, measured.totalBytes);
    EXPECT_GT(measured.freeBytes, 0);
}

TEST(StatvfsDiskSpaceTest, FilesAndMissingPathsAreNoShare) {
    test::TemporaryFolder folder;
    folder.write("file.txt", "x");
    StatvfsDiskSpace disks;
    // A regular file, a path that does not exist and the empty string each measure as no
    // directory.
    for (const std::string& path :
         {folder.pathOf("file.txt"), folder.pathOf("absent"), std::string()})
        EXPECT_FALSE(disks.measure(path).directoryExists) << path;
}

// Root is needed for mount; with size=8m the tmpfs holds exactly 8 MiB, and a 1 MiB filler leaves
// 7 MiB free, so both figures can be checked exactly.
TEST(StatvfsDiskSpaceTest, ExactFiguresOfASizedTmpfs) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a tmpfs";
    test::TemporaryFolder folder;
    if (::mount("tally", folder.path().c_str(), "tmpfs", 0, "size=8m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    folder.write("filler", std::string(1024 * 1024, 'x'));
    StatvfsDiskSpace disks;
    // Measured before unmounting, since after umount the path lies on the parent volume again.
    const DiskMeasurement measured = disks.measure(folder.path().string());
    ::umount(folder.path().c_str());
    EXPECT_EQ(measured.totalBytes, 8 * 1048576);
    EXPECT_EQ(measured.freeBytes, 7 * 1048576);
}

// A measurement that blocks until the test lets it go, like a hung mount;
// then gives the figures set for the path, else 100 bytes with 50 free.
class StuckDiskSpace : public DiskSpace {
public:
    // Counts the call, then waits up to ten seconds for release; waiting_ is raised only for the
    // wait, so tests see how many callers are blocked at once. Afterwards it returns the figures
    // set for path, or existing with 100 total and 50 free.
    DiskMeasurement measure(const std::string& path) override {
        std::unique_lock lock(mutex_);
        ++calls_;
        ++waiting_;
        released_.wait_for(lock, 10s, [&] { return free_; });
        --waiting_;
        const auto found = figures_.find(path);
        return found == figures_.end() ? DiskMeasurement{true, 100, 50} : found->second;
    }
    void setFigures(const std::string& path, DiskMeasurement figures) {
        const std::lock_guard lock(mutex_);
        figures_[path] = figures;
    }
    int waiting() {
        const std::lock_guard lock(mutex_);
        return waiting_;
    }
    // Sets free_ under the same lock it notifies with, so a caller that starts waiting later
    // passes at once and none misses the wake-up.
    void release() {
        const std::lock_guard lock(mutex_);
        free_ = true;
        released_.notify_all();
    }
    int calls() {
        const std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool free_ = false;
    int calls_ = 0;
    int waiting_ = 0;
    std::map<std::string, DiskMeasurement> figures_;
};

// A share that does not answer in time is as good as not there: no figures
// that could be read as an empty disk.
TEST(TimeLimitedDiskSpaceTest, AHungShareIsNotThereAndMeasuredAgainOnceItAnswers) {
    // With a 50 ms limit the first call comes back absent with zero total and zero free, and
    // counts one hung measurement while the stuck call goes on in the background.
    auto stuck = std::make_shared<StuckDiskSpace>();
    TimeLimitedDiskSpace disks(stuck, 50ms);

    const DiskMeasurement first = disks.measure("/hung");
    EXPECT_FALSE(first.directoryExists);
    EXPECT_EQ(first.totalBytes, 0);
    EXPECT_EQ(first.freeBytes, 0);
    EXPECT_EQ(disks.hungMeasurements(), 1);

    // Still hung: answered at once, without a second worker on the share.
    EXPECT_FALSE(disks.measure("/hung").directoryExists);
    EXPECT_EQ(stuck->calls(), 1);

    stuck->release();
    // pollUntil's result is dropped here, so the ASSERT below is what fails if the hung count
    // never returns to zero after release.
    test::pollUntil([&] { return disks.hungMeasurements() == 0; }, 5s, 5ms);
    ASSERT_EQ(disks.hungMeasurements(), 0);
    // Once the hang has cleared the path is measured afresh and gives the stuck reader's default
    // figures, 100 and 50.
    const DiskMeasurement later = disks.measure("/hung");
    EXPECT_EQ(later.totalBytes, 100);
    EXPECT_EQ(later.freeBytes, 50);
}

TEST(TimeLimitedDiskSpaceTest, AHungShareDoesNotHoldUpItsOwner) {
    auto stuck = std::make_shared<StuckDiskSpace>();
    {
        // The 20 ms limit passes, so the measuring thread is still blocked when disks is destroyed
        // at the closing brace.
        TimeLimitedDiskSpace disks(stuck, 20ms);
        EXPECT_FALSE(disks.measure("/hung").directoryExists);
    } // gone while its worker still waits
    stuck->release();
    // use_count falls to 1 only when the worker has dropped its copy of the shared pointer, which
    // shows it outlived its owner and then ended.
    test::pollUntil([&] { return stuck.use_count() == 1; }, 5s, 5ms);
    EXPECT_EQ(stuck.use_count(), 1); // the worker has finished and let go
}

TEST(TimeLimitedDiskSpaceTest, ARealFolderPassesThrough) {
    test::TemporaryFolder folder;
    // Two seconds is ample for a local folder, so a real path and an absent one pass through with
    // the reader's own answers.
    TimeLimitedDiskSpace disks(std::make_shared<StatvfsDiskSpace>(), 2s);
    const DiskMeasurement measured = disks.measure(folder.path().string());
    EXPECT_TRUE(measured.directoryExists);
    EXPECT_GT(measured.totalBytes, 0);
    EXPECT_FALSE(disks.measure(folder.pathOf("absent")).directoryExists);
}

TEST(TimeLimitedDiskSpaceTest, ARealHungMountIsNotThereOnceTheLimitHasPassed) {
    // HungMount cannot be set up on every machine; ready() decides, and the test is skipped with
    // its reason otherwise.
    test::HungMount hung;
    if (!hung.ready())
        GTEST_SKIP() << hung.skipReason();
    TimeLimitedDiskSpace disks(std::make_shared<StatvfsDiskSpace>(), 200ms);
    const DiskMeasurement measured = disks.measure(hung.path());
    EXPECT_FALSE(measured.directoryExists);
    EXPECT_EQ(measured.freeBytes, 0);
    EXPECT_EQ(disks.hungMeasurements(), 1);
}

// A survey on a plain queue standing in for the user-interface thread.
struct SurveyRun {
    test::ManualHandOver uiThread;
    std::optional<std::vector<DiskMeasurement>> figures;
    int answers = 0;

    // Each posted call waits in the manual queue until runUntil or runPending runs it, as on a
    // user-interface thread.
    PooledDiskSurvey::HandOver handOver() {
        return [this](std::function<void()> call) { uiThread.post(std::move(call)); };
    }
    // Counts answers and keeps the last figures, so a second answer would show as answers above
    // one.
    DiskSurvey::Done done() {
        return [this](std::vector<DiskMeasurement> answered) {
            ++answers;
            figures = std::move(answered);
        };
    }
};

// Shares are measured a few at a time away from the caller, and the figures
// come back once, through the hand-over, in the order the paths were given.
TEST(PooledDiskSurveyTest, MeasuresSeveralAtOnceAndAnswersInPathOrder) {
    // Each path's free bytes are set to its index, so the returned order can be checked against
    // the order of paths.
    auto stuck = std::make_shared<StuckDiskSpace>();
    const std::vector<std::string> paths = {"/a", "/b", "/c", "/d", "/e"};
    for (std::size_t i = 0; i < paths.size(); ++i)
        stuck->setFigures(paths[i], {true, 1000, static_cast<std::int64_t>(i)});
    SurveyRun run;
    PooledDiskSurvey survey(stuck, 2, run.handOver());

    survey.measureAll(paths, run.done()); // returns while every share hangs
    // With two workers and five paths exactly two calls block, and for 100 ms the UI queue gets no
    // answer.
    ASSERT_TRUE(test::pollUntil([&] { return stuck->waiting() == 2; }, 5s, 5ms));
    EXPECT_FALSE(run.uiThread.runUntil([&] { return run.answers > 0; }, 100ms));
    EXPECT_EQ(stuck->waiting(), 2); // the pool's bound

    // Release lets all five measurements finish; the answer arrives only when runUntil runs the
    // posted call.
    stuck->release();
    ASSERT_TRUE(run.uiThread.runUntil([&] { return run.answers > 0; }));
    ASSERT_TRUE(run.figures.has_value());
    ASSERT_EQ(run.figures->size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ((*run.figures)[i].freeBytes, static_cast<std::int64_t>(i)) << paths[i];
    EXPECT_EQ(survey.peakConcurrent(), 2);
    EXPECT_EQ(stuck->calls(), 5);
    EXPECT_EQ(run.uiThread.runPending(), 0);
    EXPECT_EQ(run.answers, 1);
}

TEST(PooledDiskSurveyTest, AHungMountIsNotThereWhileTheOtherSharesAreMeasured) {
    test::HungMount hung;
    if (!hung.ready())
        GTEST_SKIP() << hung.skipReason();
    test::TemporaryFolder plain;
    SurveyRun run;
    // The time limit sits inside the pool, so workers give up on the hung path after 300 ms while
    // the plain folder is measured normally; the hung path is given twice and both copies come
    // back absent.
    PooledDiskSurvey survey(
        std::make_shared<TimeLimitedDiskSpace>(std::make_shared<StatvfsDiskSpace>(), 300ms), 4,
        run.handOver());
    survey.measureAll({hung.path(), plain.path().string(), hung.path()}, run.done());
    ASSERT_TRUE(run.uiThread.runUntil([&] { return run.answers > 0; }));
    const std::vector<DiskMeasurement>& figures = *run.figures;
    EXPECT_FALSE(figures[0].directoryExists);
    EXPECT_TRUE(figures[1].directoryExists);
    EXPECT_GT(figures[1].totalBytes, 0);
    EXPECT_FALSE(figures[2].directoryExists);
}

TEST(PooledDiskSurveyTest, ASurveyGoneBeforeItsFiguresAnswersNothing) {
    auto stuck = std::make_shared<StuckDiskSpace>();
    SurveyRun run;
    {
        PooledDiskSurvey survey(stuck, 2, run.handOver());
        survey.measureAll({"/a", "/b", "/c"}, run.done());
        // Two workers block on /a and /b while /c waits in the pool's queue when the survey is
        // destroyed.
        ASSERT_TRUE(test::pollUntil([&] { return stuck->waiting() == 2; }, 5s, 5ms));
    } // gone while its workers wait on their shares
    stuck->release();
    // After release the workers end and drop their copies; calls stays 2 and nothing was posted,
    // so /c was never measured and no answer reached the queue.
    test::pollUntil([&] { return stuck.use_count() == 1; }, 5s, 5ms);
    EXPECT_EQ(stuck.use_count(), 1); // the workers have ended and let go
    EXPECT_EQ(run.uiThread.runPending(), 0);
    EXPECT_EQ(run.answers, 0);
    EXPECT_EQ(stuck->calls(), 2); // the share still queued was not asked for
}

} // namespace
} // namespace tally
