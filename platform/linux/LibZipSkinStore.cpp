/*
 * Unpacks a skin zip archive in three stages. First the central directory is checked against the
 * count and size limits. Then every entry is written into a hidden folder beside the destination.
 * Finally that folder is renamed to the destination or, when the destination exists, its files are
 * renamed into it one by one. Each stage returns an empty string on success or the first refusal
 * or failure text, and extractArchive stops at the first non-empty one. Archive and entry handles
 * close through unique_ptr deleters. The UnpackFolder destructor removes whatever was unpacked
 * unless keep() marked it as the skin folder.
 */
#include "platform/linux/LibZipSkinStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

namespace fs = std::filesystem;

namespace tally {

namespace {

struct ArchiveCloser {
    // zip_discard closes the archive without writing anything back, which suits an archive opened
    // read-only.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

// An entry name that stays inside the destination: relative, no "..", no
// backslash tricks, no empty name.
bool staysInside(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos)
        return false;
    // Whole path components are compared, so "a/../b" is refused while a name such as "a..b"
    // passes.
    for (const auto& part : fs::path(name))
        if (part == "..")
            return false;
    return true;
}

// Also refuses a path that a symbolic link inside destination bends outside.
bool resolvesInside(const fs::path& target, const fs::path& root) {
    std::error_code error;
    // weakly_canonical follows symbolic links in the existing part of the path, so a link pointing
    // elsewhere yields a resolved path outside root; a resolution error counts as outside.
    const fs::path resolved = fs::weakly_canonical(target, error);
    if (error)
        return false;
    // Inside means root's components are a prefix of the resolved path's: with root /s/blue,
    // /s/blue/a.bmp passes but /s/bluex/a.bmp does not.
    const auto [rootEnd, unused] =
        std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    return rootEnd == root.end();
}

std::string openError(int code) {
    // These two codes get a plain sentence; any other code is described by libzip's own message.
    if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS)
        return "the file is not a zip archive";
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::string quoted(const std::string& name) {
    return "the entry \"" + name + "\"";
}

std::string outside(const std::string& name) {
    return quoted(name) + " would be written outside the skin folder";
}

std::string mebibytes(std::uint64_t bytes) {
    // The shift divides by 1 MiB and drops the remainder, so 16ull << 20 prints "16 MiB".
    return std::to_string(bytes >> 20) + " MiB";
}

// The checks made from the central directory alone, before anything is
// written: entry names, the number of entries and their stated sizes.
std::string checkDirectory(zip_t* archive, const LibZipSkinStore::Limits& limits) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // A count of -1, libzip's error result, is refused here along with an empty archive.
    if (count <= 0)
        return "the archive holds no files";
    const auto entries = static_cast<zip_uint64_t>(count);
    if (entries > limits.entries)
        return "the archive holds " + std::to_string(entries) + " entries, more than the " +
               std::to_string(limits.entries) + " a skin may have";
    std::uint64_t total = 0;
    for (zip_uint64_t index = 0; index < entries; ++index) {
        const char* name = zip_get_name(archive, index, 0);
        if (name == nullptr || !staysInside(name))
            return outside(name ? name : "");
        zip_stat_t stat;
        if (zip_stat_index(archive, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0)
            return "the size of " + quoted(name) + " is not known";
        if (stat.size > limits.entryBytes)
            return quoted(name) + " unpacks to more than " + mebibytes(limits.entryBytes);
        // The sum is checked after each entry, so with the default limits four 16 MiB entries
        // reach exactly 64 MiB and pass, while one more byte is refused.
        total += stat.size;
        if (total > limits.totalBytes)
            return "the archive unpacks to more than " + mebibytes(limits.totalBytes);
    }
    return {};
}

// Writes one entry, at most the size the directory states for it (checked
// against the limits): data that holds more is refused, not written.
std::string copyEntry(zip_t* archive, zip_uint64_t index, const fs::path& target,
                      std::uint64_t budget) {
    Entry entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        return zip_strerror(archive);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out)
        return "cannot write " + target.string();
    char buffer[16384];
    zip_int64_t read = 0;
    std::uint64_t written = 0;
    // The count is checked before each write, so no byte beyond the stated size reaches the file;
    // a partial file is removed later with the unpack folder.
    while ((read = zip_fread(entry.get(), buffer, sizeof buffer)) > 0) {
        written += static_cast<std::uint64_t>(read);
        if (written > budget)
            return quoted(zip_get_name(archive, index, 0)) +
                   " unpacks to more than the archive's directory says";
        out.write(buffer, static_cast<std::streamsize>(read));
    }
    // A negative result is a read or decompression failure reported for this entry.
    if (read < 0)
        return zip_file_strerror(entry.get());
    // The stream state also catches a failure from any earlier write.
    return out ? std::string() : "cannot write " + target.string();
}

// A hidden folder beside the skin folder that the archive is unpacked into;
// removed with what it holds unless it became the skin folder.
class UnpackFolder {
public:
    explicit UnpackFolder(const fs::path& skin) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict)
        // about "." + std::string&&.
        std::string name(".");
        name += skin.filename().string();
        name += ".unpacking-XXXXXX";
        std::string pattern = (skin.parent_path() / name).string();
        // mkdtemp replaces the six X's with a unique suffix. On failure path_ stays empty, which
        // extractArchive checks, and errno is kept for its message.
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
        else
            error_ = errno;
    }
    ~UnpackFolder() {
        std::error_code ignored;
        if (!path_.empty())
            fs::remove_all(path_, ignored);
    }
    UnpackFolder(const UnpackFolder&) = delete;
    UnpackFolder& operator=(const UnpackFolder&) = delete;

    const fs::path& path() const { return path_; }
    int error() const { return error_; }
    // Clearing the path leaves the destructor nothing to remove.
    void keep() { path_.clear(); }

private:
    fs::path path_;
    int error_ = 0;
};

std::string unpackAll(zip_t* archive, const fs::path& root) {
    // Relies on checkDirectory having run first: the count is positive and every name is
    // non-empty, so name.back() has a character to read.
    const auto entries = static_cast<zip_uint64_t>(zip_get_num_entries(archive, 0));
    std::error_code error;
    for (zip_uint64_t index = 0; index < entries; ++index) {
        const std::string name = zip_get_name(archive, index, 0);
        const fs::path target = root / name;
        // A trailing slash marks a directory entry, which has no data to copy.
        if (name.back() == '/') {
            fs::create_directories(target, error);
            continue;
        }
        fs::create_directories(target.parent_path(), error);
        zip_stat_t stat;
        if (zip_stat_index(archive, index, 0, &stat) != 0)
            return zip_strerror(archive);
        if (std::string failure = copyEntry(archive, index, target, stat.size); !failure.empty())
            return failure;
    }
    return {};
}

// Moves every file of the unpacked folder into the existing skin folder,
// each replacing a file of the same name in one step.
std::string mergeInto(const fs::path& unpacked, const fs::path& skin) {
    std::error_code error;
    // The canonical root lets resolvesInside compare resolved paths with a resolved root.
    const fs::path root = fs::weakly_canonical(skin, error);
    for (auto item = fs::recursive_directory_iterator(unpacked, error);
         !error && item != fs::recursive_directory_iterator(); item.increment(error)) {
        const fs::path relative = fs::relative(item->path(), unpacked);
        const fs::path target = root / relative;
        // Checked for each item because the existing skin folder may hold links that the fresh
        // unpack folder does not.
        if (!resolvesInside(target, root))
            return outside(relative.string());
        if (item->is_directory())
            fs::create_directories(target, error);
        else
            fs::rename(item->path(), target, error);
        if (error)
            return "cannot write " + target.string() + ": " + error.message();
    }
    return error ? "cannot read " + unpacked.string() + ": " + error.message() : std::string();
}

std::string moveIntoPlace(UnpackFolder& unpacked, const fs::path& skin) {
    std::error_code error;
    // A destination that does not exist is created in one rename, so readers see no skin or all of
    // it.
    if (!fs::exists(skin, error)) {
        fs::rename(unpacked.path(), skin, error);
        if (error)
            return "cannot create " + skin.string() + ": " + error.message();
        unpacked.keep();
        return {};
    }
    if (!fs::is_directory(skin, error))
        return skin.string() + " is not a folder";
    // Whatever mergeInto leaves behind is removed by the UnpackFolder destructor when
    // extractArchive returns.
    return mergeInto(unpacked.path(), skin);
}

} // namespace

std::string LibZipSkinStore::extractArchive(const std::string& archivePath,
                                            const std::string& destination) {
    int code = 0;
    // ZIP_CHECKCONS makes zip_open run extra consistency checks; an archive failing them is
    // reported through openError.
    Archive archive(zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive)
        return openError(code);
    if (std::string refusal = checkDirectory(archive.get(), limits_); !refusal.empty())
        return refusal;
    fs::path folder(destination);
    if (!folder.has_filename()) // "skins/blue/" names the folder "skins/blue"
        folder = folder.parent_path();
    UnpackFolder unpacking(folder);
    if (unpacking.path().empty())
        return "cannot create a folder beside " + folder.string() + ": " +
               std::strerror(unpacking.error());
    if (std::string failure = unpackAll(archive.get(), unpacking.path()); !failure.empty())
        return failure;
    return moveIntoPlace(unpacking, folder);
}

} // namespace tally
