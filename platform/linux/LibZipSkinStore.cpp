#include "platform/linux/LibZipSkinStore.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <zip.h>

namespace fs = std::filesystem;

namespace tally {

namespace {

std::string asciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

std::vector<std::string> sortedNames(const std::string& folder, bool wantFolders,
                                     const std::string& suffix) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder, error)) {
        std::error_code typeError;
        if (item.is_directory(typeError) != wantFolders)
            continue;
        const std::string name = item.path().filename().string();
        if (suffix.empty() || (name.size() >= suffix.size() &&
                               asciiLower(name.substr(name.size() - suffix.size())) == suffix))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// An entry name that stays inside the destination: relative, no "..", no
// backslash tricks, no empty name.
bool staysInside(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos)
        return false;
    for (const auto& part : fs::path(name))
        if (part == "..")
            return false;
    return true;
}

// Also refuses a path that a symbolic link inside destination bends outside.
bool resolvesInside(const fs::path& target, const fs::path& root) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(target, error);
    if (error)
        return false;
    const auto [rootEnd, unused] =
        std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    return rootEnd == root.end();
}

std::string openError(int code) {
    if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS)
        return "the file is not a zip archive";
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::string copyEntry(zip_t* archive, zip_uint64_t index, const fs::path& target) {
    Entry entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        return zip_strerror(archive);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out)
        return "cannot write " + target.string();
    char buffer[16384];
    zip_int64_t read = 0;
    while ((read = zip_fread(entry.get(), buffer, sizeof buffer)) > 0)
        out.write(buffer, static_cast<std::streamsize>(read));
    if (read < 0)
        return zip_file_strerror(entry.get());
    return out ? std::string() : "cannot write " + target.string();
}

} // namespace

std::vector<std::string> LibZipSkinStore::folderNames(const std::string& folder) const {
    return sortedNames(folder, true, {});
}

std::vector<std::string> LibZipSkinStore::zipArchiveNames(const std::string& folder) const {
    return sortedNames(folder, false, ".zip");
}

std::optional<std::string> LibZipSkinStore::findFileIgnoringCase(const std::string& folder,
                                                                 const std::string& name) const {
    const fs::path exact = fs::path(folder) / name;
    std::error_code error;
    if (fs::is_regular_file(exact, error))
        return exact.string();
    const std::string wanted = asciiLower(name);
    for (const auto& item : fs::directory_iterator(folder, error))
        if (asciiLower(item.path().filename().string()) == wanted)
            return item.path().string();
    return std::nullopt;
}

std::string LibZipSkinStore::extractArchive(const std::string& archivePath,
                                            const std::string& destination) {
    int code = 0;
    Archive archive(zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive)
        return openError(code);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count <= 0)
        return "the archive holds no files";
    const auto entries = static_cast<zip_uint64_t>(count);
    for (zip_uint64_t index = 0; index < entries; ++index) {
        const char* name = zip_get_name(archive.get(), index, 0);
        if (name == nullptr || !staysInside(name))
            return std::string("the entry \"") + (name ? name : "") +
                   "\" would be written outside the skin folder";
    }
    std::error_code error;
    fs::create_directories(destination, error);
    if (error)
        return "cannot create " + destination + ": " + error.message();
    const fs::path root = fs::weakly_canonical(destination, error);
    for (zip_uint64_t index = 0; index < entries; ++index) {
        const std::string name = zip_get_name(archive.get(), index, 0);
        const fs::path target = root / name;
        if (!resolvesInside(target, root))
            return "the entry \"" + name + "\" would be written outside the skin folder";
        if (name.back() == '/') {
            fs::create_directories(target, error);
            continue;
        }
        fs::create_directories(target.parent_path(), error);
        if (std::string failure = copyEntry(archive.get(), index, target); !failure.empty())
            return failure;
    }
    return {};
}

bool LibZipSkinStore::removeFile(const std::string& path) {
    std::error_code error;
    return fs::remove(path, error);
}

} // namespace tally
