// The settings file against real files in a temporary program folder.
#include "core/EventLog.h"
#include "core/SettingsFile.h"
#include "fakes/FakeClock.h"
#include "fakes/RecordingUi.h"
#include "fakes/TemporaryFolder.h"
#include "platform/linux/LocalFileStore.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tally {
namespace {

namespace fs = std::filesystem;

class SettingsFileOnDiskTest : public ::testing::Test {
protected:
    fs::path ini() const { return folder / SettingsFile::kFileName; }

    test::TemporaryFolder temporary;
    const fs::path& folder = temporary.path();
    test::FakeClock clock;
    LocalFileStore files;
    test::RecordingUi ui;
    EventLog log{clock};
    Settings settings;
    DeviceList devices;
    SettingsFile file{folder.string() + "/", settings, devices, {files, ui, ui, ui, ui, ui, log}};
};

TEST_F(SettingsFileOnDiskTest, LinuxEditedFileIsReadAndSavedWithCrLf) {
    temporary.write(SettingsFile::kFileName,
                    "[Tally Lamp 2.20]\nInterval=30\nDevice=router,192.0.2.1,Yes,None,,No,\n");

    ASSERT_EQ(file.load(), SettingsFile::LoadResult::Read);
    EXPECT_EQ(settings.interval, 30);
    ASSERT_EQ(devices.size(), 1u);

    ASSERT_TRUE(file.save());
    const std::string saved = temporary.read(SettingsFile::kFileName);
    EXPECT_NE(saved.find("\r\nInterval=30\r\n"), std::string::npos);
    EXPECT_TRUE(saved.ends_with("\r\nDevice=router,192.0.2.1,Yes,None,,No,\r\n"));
    EXPECT_EQ(saved, file.formatted());
}

TEST_F(SettingsFileOnDiskTest, MissingFileThenFirstSaveCreatesIt) {
    EXPECT_EQ(file.load(), SettingsFile::LoadResult::ReadWithWarning);
    EXPECT_FALSE(fs::exists(ini()));
    ASSERT_TRUE(file.save());
    EXPECT_TRUE(
        temporary.read(SettingsFile::kFileName).starts_with("[Tally Lamp 2.20]\r\nInterval=6\r\n"));
}

TEST_F(SettingsFileOnDiskTest, FolderInPlaceOfTheFileWarnsAndCannotBeSavedOver) {
    fs::create_directory(ini());
    EXPECT_EQ(file.load(), SettingsFile::LoadResult::ReadWithWarning);
    EXPECT_FALSE(file.save());
    EXPECT_TRUE(fs::is_directory(ini()));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(SettingsFileOnDiskTest, ExitBackupIsMadeOnceAcrossRuns) {
    temporary.write(SettingsFile::kFileName, "[Tally Lamp 2.20]\r\nInterval=7\r\n");
    EXPECT_TRUE(file.makeBackupCopy());
    temporary.write(SettingsFile::kFileName, "[Tally Lamp 2.20]\r\nInterval=8\r\n");
    EXPECT_FALSE(file.makeBackupCopy());
    EXPECT_EQ(temporary.read(SettingsFile::kBackupFileName), "[Tally Lamp 2.20]\r\nInterval=7\r\n");
}

} // namespace
} // namespace tally
