#include "fakes/TemporaryFolder.h"
#include "platform/LineFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace tally {
namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RotatingLineFileTest, RotatesAtTheLimitAndKeepsThreeOldFiles) {
    test::TemporaryFolder folder;
    const fs::path log = folder.path() / "state" / "tallylamp" / "events.log";
    // Lines of 9 bytes with their line end: two fit under 20 bytes, a third does not.
    const auto file = makeRotatingLineFile(log.string(), 20, 3);
    for (int line = 0; line < 12; ++line)
        ASSERT_TRUE(file->appendLine("line " + std::to_string(line) + "..")) << line;

    EXPECT_EQ(contentOf(log), "line 10..\nline 11..\n");
    EXPECT_EQ(contentOf(log.string() + ".1"), "line 8..\nline 9..\n");
    EXPECT_EQ(contentOf(log.string() + ".2"), "line 6..\nline 7..\n");
    EXPECT_EQ(contentOf(log.string() + ".3"), "line 4..\nline 5..\n");
    EXPECT_FALSE(fs::exists(log.string() + ".4"));
}

TEST(RotatingLineFileTest, AppendsToWhatAnEarlierRunLeft) {
    test::TemporaryFolder folder;
    const fs::path log = folder.path() / "events.log";
    makeRotatingLineFile(log.string(), 1 << 20, 3)->appendLine("first run");
    makeRotatingLineFile(log.string(), 1 << 20, 3)->appendLine("second run");
    EXPECT_EQ(contentOf(log), "first run\nsecond run\n");
}

TEST(RotatingLineFileTest, SaysWhenTheFileCannotBeWritten) {
    test::TemporaryFolder folder;
    fs::create_directories(folder.path() / "events.log"); // a folder in its place
    EXPECT_FALSE(
        makeRotatingLineFile((folder.path() / "events.log").string(), 20, 3)->appendLine("lost"));
}

// A link in the log's place, or in a rotated copy's, is never written
// through: the file it points to stays as it was.
TEST(RotatingLineFileTest, NeverWritesThroughASymbolicLink) {
    test::TemporaryFolder folder;
    const fs::path target = folder.path() / "precious";
    std::ofstream(target) << "keep\n";
    const fs::path log = folder.path() / "events.log";
    fs::create_symlink(target, log);
    const auto file = makeRotatingLineFile(log.string(), 20, 3);
    EXPECT_FALSE(file->appendLine("forged"));
    EXPECT_EQ(file->failure(), log.string() + " is a symbolic link and is not followed");
    EXPECT_EQ(contentOf(target), "keep\n");

    // Rotation moves a link aside as a name, never opening what it names.
    fs::remove(log);
    fs::create_symlink(target, log.string() + ".1");
    for (int line = 0; line < 6; ++line)
        ASSERT_TRUE(file->appendLine("line " + std::to_string(line) + "..")) << line;
    EXPECT_EQ(contentOf(target), "keep\n");
    EXPECT_TRUE(file->failure().empty());
}

} // namespace
} // namespace tally
