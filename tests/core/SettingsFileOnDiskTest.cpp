// The settings file against real files in a temporary program folder.
#include "core/EventLog.h"
#include "core/SettingsFile.h"
#include "fakes/FakeClock.h"
#include "fakes/RecordingUi.h"
#include "platform/linux/LocalFileStore.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

namespace tally {
namespace {

namespace fs = std::filesystem;

class SettingsFileOnDiskTest : public ::testing::Test {
protected:
    static fs::path makeFolder() {
        std::string pattern = (fs::temp_directory_path() / "tally-settings-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        return pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path ini() const { return folder / SettingsFile::kFileName; }
    fs::path backup() const { return folder / SettingsFile::kBackupFileName; }

    static void write(const fs::path& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string read(const fs::path& path) {
        std::ostringstream content;
        content << std::ifstream(path, std::ios::binary).rdbuf();
        return content.str();
    }

    fs::path folder = makeFolder();
    test::FakeClock clock;
    LocalFileStore files;
    test::RecordingUi ui;
    EventLog log{clock};
    Settings settings;
    DeviceList devices;
    SettingsFile file{folder.string() + "/", settings, devices, {files, ui, ui, ui, ui, ui, log}};
};

TEST_F(SettingsFileOnDiskTest, LinuxEditedFileIsReadAndSavedWithCrLf) {
    write(ini(), "[Tally Lamp 2.20]\nInterval=30\nDevice=router,192.0.2.1,Yes,None,,No,\n");

    ASSERT_EQ(file.LoadINI(), SettingsFile::LoadResult::Read);
    EXPECT_EQ(settings.interval, 30);
    ASSERT_EQ(devices.size(), 1u);

    ASSERT_TRUE(file.SaveSettings());
    const std::string saved = read(ini());
    EXPECT_NE(saved.find("\r\nInterval=30\r\n"), std::string::npos);
    EXPECT_TRUE(saved.ends_with("\r\nDevice=router,192.0.2.1,Yes,None,,No,\r\n"));
    EXPECT_EQ(saved, file.formatted());
}

TEST_F(SettingsFileOnDiskTest, MissingFileThenFirstSaveCreatesIt) {
    EXPECT_EQ(file.LoadINI(), SettingsFile::LoadResult::ReadWithWarning);
    EXPECT_FALSE(fs::exists(ini()));
    ASSERT_TRUE(file.SaveSettings());
    EXPECT_TRUE(read(ini()).starts_with("[Tally Lamp 2.20]\r\nInterval=6\r\n"));
}

TEST_F(SettingsFileOnDiskTest, FolderInPlaceOfTheFileWarnsAndCannotBeSavedOver) {
    fs::create_directory(ini());
    EXPECT_EQ(file.LoadINI(), SettingsFile::LoadResult::ReadWithWarning);
    EXPECT_FALSE(file.SaveSettings());
    EXPECT_TRUE(fs::is_directory(ini()));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(SettingsFileOnDiskTest, ExitBackupIsMadeOnceAcrossRuns) {
    write(ini(), "[Tally Lamp 2.20]\r\nInterval=7\r\n");
    EXPECT_TRUE(file.MakeBackupCopy());
    write(ini(), "[Tally Lamp 2.20]\r\nInterval=8\r\n");
    EXPECT_FALSE(file.MakeBackupCopy());
    EXPECT_EQ(read(backup()), "[Tally Lamp 2.20]\r\nInterval=7\r\n");
}

} // namespace
} // namespace tally
