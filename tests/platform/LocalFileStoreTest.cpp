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
            entries[name] = entry.is_directory()      ? "<folder>"
                            : entry.is_regular_file() ? readBytes(name)
                                                      : "<other>";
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

TEST_F(LocalFileStoreTest, ReadReportsMissingFiles) {
    writeBytes("plain.txt", "plain");
    for (const char* name : {"absent.txt", "plain.txt/child"}) {
        SCOPED_TRACE(name);
        const FileReadResult result = store.readFile(pathOf(name));
        EXPECT_EQ(result.status, Status::NotFound);
        EXPECT_THAT(result.content, IsEmpty());
        EXPECT_THAT(result.errorText, Not(IsEmpty()));
    }
}

// Only a regular file is read, opened without blocking and never beyond the
// limit: a FIFO without a writer would hang the open, /dev/zero never ends.
TEST_F(LocalFileStoreTest, ReadRefusesWhatIsNotASmallRegularFile) {
    fs::create_directory(folder / "sub");
    ASSERT_EQ(::mkfifo(pathOf("fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder / "zero");
    fs::create_symlink(folder / "fifo", folder / "to-fifo");
    writeBytes("large.ini", "");
    fs::resize_file(folder / "large.ini", 200u << 20); // sparse
    writeBytes("limit.ini", std::string(FileStore::kMaxFileBytes, 'x'));
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"sub", FileStore::kNotRegularText},     {"fifo", FileStore::kNotRegularText},
        {"to-fifo", FileStore::kNotRegularText}, {"zero", FileStore::kNotRegularText},
        {"large.ini", FileStore::kTooLargeText},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const FileReadResult result = store.readFile(pathOf(testCase.name));
        EXPECT_EQ(result.status, Status::OpenFailed);
        EXPECT_THAT(result.content, IsEmpty());
        EXPECT_EQ(result.errorText, testCase.reason);
    }
    // Exactly the limit is still a file of the program's own.
    EXPECT_EQ(store.readFile(pathOf("limit.ini")).status, Status::Ok);
}

// The settings file holds a password: a new one is readable by its owner only.
TEST_F(LocalFileStoreTest, WriteCreatesFileForItsOwnerOnly) {
    const std::string bytes = largeBytes();
    EXPECT_THAT(store.writeFileReplacing(pathOf("settings.ini"), bytes), IsEmpty());
    EXPECT_TRUE(readBytes("settings.ini") == bytes);
    EXPECT_EQ(modeOf("settings.ini"), "600");
    EXPECT_EQ(snapshot().size(), 1u);
}

// A file that others could read before is its owner's alone once saved.
TEST_F(LocalFileStoreTest, WriteReplacesFileForItsOwnerOnly) {
    writeBytes("settings.ini", "old and longer than the new content");
    fs::permissions(folder / "settings.ini", fs::perms::owner_read | fs::perms::owner_write |
                                                 fs::perms::group_read | fs::perms::others_read);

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

// The copy holds the password too: its owner's only, whatever the source's
// mode or the umask.
TEST_F(LocalFileStoreTest, CopyIsForItsOwnerOnly) {
    const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    const fs::perms readable = ownerOnly | fs::perms::group_read | fs::perms::others_read;
    const struct {
        fs::perms source;
        mode_t umask;
    } cases[] = {{ownerOnly, 022}, {fs::perms::owner_read, 022}, {readable, 022}, {readable, 0}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(static_cast<int>(testCase.source));
        fs::remove(folder / "copy.txt");
        writeBytes("source.txt", "password inside");
        fs::permissions(folder / "source.txt", testCase.source);
        const mode_t previous = ::umask(testCase.umask);
        const bool copied = store.copyFileIfAbsent(pathOf("source.txt"), pathOf("copy.txt"));
        ::umask(previous);
        EXPECT_TRUE(copied);
        EXPECT_EQ(modeOf("copy.txt"), "600");
        EXPECT_EQ(readBytes("copy.txt"), "password inside");
        fs::permissions(folder / "source.txt", fs::perms::owner_all);
    }
}

TEST_F(LocalFileStoreTest, FailedCopyCreatesNothing) {
    writeBytes("source.txt", "source");
    fs::create_directory(folder / "sub");

    // A folder, a FIFO or a device is no file to copy.
    ASSERT_EQ(::mkfifo(pathOf("fifo").c_str(), 0600), 0);
    const Snapshot withFifo = snapshot();
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"absent.txt", "copy.txt"},
        {"sub", "copy.txt"},
        {"fifo", "copy.txt"},
        {"source.txt", "missing/copy.txt"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.from);
        EXPECT_FALSE(store.copyFileIfAbsent(pathOf(testCase.from), pathOf(testCase.to)));
        EXPECT_EQ(snapshot(), withFifo);
    }
}

} // namespace
} // namespace tally
