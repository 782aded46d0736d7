#include "fakes/PollUntil.h"
#include "fakes/TemporaryFolder.h"
#include "platform/linux/StatvfsDiskSpace.h"
#include "platform/linux/TimeLimitedDiskSpace.h"

#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

namespace tally {
namespace {

using namespace std::chrono_literals;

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
    for (const std::string& path :
         {folder.pathOf("file.txt"), folder.pathOf("absent"), std::string()})
        EXPECT_FALSE(disks.measure(path).directoryExists) << path;
}

TEST(StatvfsDiskSpaceTest, ExactFiguresOfASizedTmpfs) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a tmpfs";
    test::TemporaryFolder folder;
    if (::mount("tally", folder.path().c_str(), "tmpfs", 0, "size=8m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    folder.write("filler", std::string(1024 * 1024, 'x'));
    StatvfsDiskSpace disks;
    const DiskMeasurement measured = disks.measure(folder.path().string());
    ::umount(folder.path().c_str());
    EXPECT_EQ(measured.totalBytes, 8 * 1048576);
    EXPECT_EQ(measured.freeBytes, 7 * 1048576);
}

// A measurement that blocks until the test lets it go, like a hung mount.
class StuckDiskSpace : public DiskSpace {
public:
    DiskMeasurement measure(const std::string&) override {
        std::unique_lock lock(mutex_);
        ++calls_;
        released_.wait_for(lock, 10s, [&] { return free_; });
        return {true, 100, 50};
    }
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
};

TEST(TimeLimitedDiskSpaceTest, AHungShareIsUnreadableAndMeasuredAgainOnceItAnswers) {
    auto stuck = std::make_shared<StuckDiskSpace>();
    TimeLimitedDiskSpace disks(stuck, 50ms);

    const DiskMeasurement first = disks.measure("/hung");
    EXPECT_TRUE(first.directoryExists);
    EXPECT_EQ(first.totalBytes, -1);
    EXPECT_EQ(first.freeBytes, -1);
    EXPECT_EQ(disks.hungMeasurements(), 1);

    // Still hung: answered at once, without a second worker on the share.
    EXPECT_EQ(disks.measure("/hung").totalBytes, -1);
    EXPECT_EQ(stuck->calls(), 1);

    stuck->release();
    test::pollUntil([&] { return disks.hungMeasurements() == 0; }, 5s, 5ms);
    ASSERT_EQ(disks.hungMeasurements(), 0);
    const DiskMeasurement later = disks.measure("/hung");
    EXPECT_EQ(later.totalBytes, 100);
    EXPECT_EQ(later.freeBytes, 50);
}

TEST(TimeLimitedDiskSpaceTest, AHungShareDoesNotHoldUpItsOwner) {
    auto stuck = std::make_shared<StuckDiskSpace>();
    {
        TimeLimitedDiskSpace disks(stuck, 20ms);
        EXPECT_EQ(disks.measure("/hung").freeBytes, -1);
    } // gone while its worker still waits
    stuck->release();
    test::pollUntil([&] { return stuck.use_count() == 1; }, 5s, 5ms);
    EXPECT_EQ(stuck.use_count(), 1); // the worker has finished and let go
}

TEST(TimeLimitedDiskSpaceTest, ARealFolderPassesThrough) {
    test::TemporaryFolder folder;
    TimeLimitedDiskSpace disks(std::make_shared<StatvfsDiskSpace>(), 2s);
    const DiskMeasurement measured = disks.measure(folder.path().string());
    EXPECT_TRUE(measured.directoryExists);
    EXPECT_GT(measured.totalBytes, 0);
    EXPECT_FALSE(disks.measure(folder.pathOf("absent")).directoryExists);
}

} // namespace
} // namespace tally
