#include "platform/linux/LocalFileStore.h"

#include "fakes/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace tally {
namespace {

namespace fs = std::filesystem;
using Status = FileReadResult::Status;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using Snapshot = std::map<std::string, std::string>;

// Line endings, a NUL and high bytes: whatever a text-mode reader would alter.
std::string awkwardBytes() {
    return std::string("one\r\ntwo\r\n\0three\n\xff\xfe\x80", 19);
}

// Longer than one read chunk, with every byte value.
std::string largeBytes() {
    std::string bytes = awkwardBytes();
    for (int i = 0; i < 200 * 1024; ++i)
        bytes += static_cast<char>(i % 256);
    return bytes;
}

// Each test works in its own fresh temporary folder.
class LocalFileStoreTest : public ::testing::Test {
protected:
    std::string pathOf(const std::string& name) const { return temporary.pathOf(name); }
    void writeBytes(const std::string& name, const std::string& bytes) const {
        temporary.write(name, bytes);
    }
    std::string readBytes(const std::string& name) const { return temporary.read(name); }

    std::string modeOf(const std::string& name) const {
        struct stat status {};
        ::stat(pathOf(name).c_str(), &status);
        std::ostringstream text;
        text << std::oct << (status.st_mode & 0777);
        return text.str();
    }

    // Every entry below the folder with its content: shows that nothing was
    // changed and no temporary file was left behind.
    Snapshot snapshot() const {
        Snapshot entries;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string name = fs::relative(entry.path(), folder).string();
            entries[name] = entry.is_directory() ? "<folder>" : readBytes(name);
        }
        return entries;
    }

    test::TemporaryFolder temporary;
    const fs::path& folder = temporary.path();
    LocalFileStore store;
};

TEST_F(LocalFileStoreTest, ReadsFilesBackByteExact) {
    const std::string cases[] = {"", awkwardBytes(), largeBytes()};
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        writeBytes("file.bin", bytes);
        const FileReadResult result = store.readFile(pathOf("file.bin"));
        EXPECT_EQ(result.status, Status::Ok);
        EXPECT_TRUE(result.content == bytes);
        EXPECT_THAT(result.errorText, IsEmpty());
    }
}

TEST_F(LocalFileStoreTest, ReadReportsMissingFilesAndFolders) {
    writeBytes("plain.txt", "plain");
    fs::create_directory(folder / "sub");
    const struct {
        const char* name;
        Status status;
    } cases[] = {
        {"absent.txt", Status::NotFound},
        {"plain.txt/child", Status::NotFound},
        {"sub", Status::OpenFailed},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const FileReadResult result = store.readFile(pathOf(testCase.name));
        EXPECT_EQ(result.status, testCase.status);
        EXPECT_THAT(result.content, IsEmpty());
        EXPECT_THAT(result.errorText, Not(IsEmpty()));
    }
}

// The settings file holds a password: a new one is readable by its owner only.
TEST_F(LocalFileStoreTest, WriteCreatesFileForItsOwnerOnly) {
    const std::string bytes = largeBytes();
    EXPECT_THAT(store.writeFileReplacing(pathOf("settings.ini"), bytes), IsEmpty());
    EXPECT_TRUE(readBytes("settings.ini") == bytes);
    EXPECT_EQ(modeOf("settings.ini"), "600");
    EXPECT_EQ(snapshot().size(), 1u);
}

TEST_F(LocalFileStoreTest, WriteReplacesFileAndKeepsItsPermissions) {
    writeBytes("settings.ini", "old and longer than the new content");
    fs::permissions(folder / "settings.ini", fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_THAT(store.writeFileReplacing(pathOf("settings.ini"), "new"), IsEmpty());
    EXPECT_EQ(readBytes("settings.ini"), "new");
    EXPECT_EQ(modeOf("settings.ini"), "600");
    EXPECT_EQ(snapshot().size(), 1u);
}

TEST_F(LocalFileStoreTest, FailedWriteLeavesFolderUntouched) {
    writeBytes("plain.txt", "plain");
    fs::create_directory(folder / "sub");
    writeBytes("sub/inside.txt", "inside");
    const Snapshot before = snapshot();

    // The last one fails only at the rename, after the temporary file exists.
    const char* const targets[] = {"missing/settings.ini", "plain.txt/settings.ini", "sub"};
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        const std::string error = store.writeFileReplacing(pathOf(target), "new");
        EXPECT_THAT(error, StartsWith(pathOf(target) + ": "));
        EXPECT_GT(error.size(), pathOf(target).size() + 2);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(LocalFileStoreTest, CopyIsMadeOnceAndNeverOverwritten) {
    const std::string original = largeBytes();
    writeBytes("source.txt", original);
    EXPECT_TRUE(store.copyFileIfAbsent(pathOf("source.txt"), pathOf("copy.txt")));
    EXPECT_TRUE(readBytes("copy.txt") == original);

    writeBytes("source.txt", "changed");
    EXPECT_FALSE(store.copyFileIfAbsent(pathOf("source.txt"), pathOf("copy.txt")));
    EXPECT_TRUE(readBytes("copy.txt") == original);
}

// The copy is exactly as private as the file it copies, whatever the umask.
TEST_F(LocalFileStoreTest, CopyTakesTheModeOfItsSource) {
    const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    const fs::perms readable = ownerOnly | fs::perms::group_read | fs::perms::others_read;
    const struct {
        fs::perms source;
        mode_t umask;
        const char* expected;
    } cases[] = {
        {ownerOnly, 022, "600"},
        {fs::perms::owner_read, 022, "400"},
        {readable, 022, "644"},
        {readable, 077, "644"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.expected);
        fs::remove(folder / "copy.txt");
        writeBytes("source.txt", "password inside");
        fs::permissions(folder / "source.txt", testCase.source);
        const mode_t previous = ::umask(testCase.umask);
        const bool copied = store.copyFileIfAbsent(pathOf("source.txt"), pathOf("copy.txt"));
        ::umask(previous);
        EXPECT_TRUE(copied);
        EXPECT_EQ(modeOf("copy.txt"), testCase.expected);
        EXPECT_EQ(readBytes("copy.txt"), "password inside");
        fs::permissions(folder / "source.txt", fs::perms::owner_all);
    }
}

TEST_F(LocalFileStoreTest, FailedCopyCreatesNothing) {
    writeBytes("source.txt", "source");
    fs::create_directory(folder / "sub");
    const Snapshot before = snapshot();

    // A folder as source opens but fails on read, after the copy was created.
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"absent.txt", "copy.txt"},
        {"sub", "copy.txt"},
        {"source.txt", "missing/copy.txt"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.from);
        EXPECT_FALSE(store.copyFileIfAbsent(pathOf(testCase.from), pathOf(testCase.to)));
        EXPECT_EQ(snapshot(), before);
    }
}

} // namespace
} // namespace tally
