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

} // namespace
} // namespace tally
