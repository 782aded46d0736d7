#include "platform/linux/FileSystemSkinStore.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace tally {

namespace {

std::string asciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::vector<std::string> sortedNames(const std::string& folder, bool wantFolders,
                                     const std::string& suffix) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder, error)) {
        std::error_code typeError;
        if (item.is_directory(typeError) != wantFolders)
            continue;
        const std::string name = item.path().filename().string();
        if (wantFolders && name.front() == '.')
            continue; // hidden, such as an archive being unpacked
        if (suffix.empty() || (name.size() >= suffix.size() &&
                               asciiLower(name.substr(name.size() - suffix.size())) == suffix))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::vector<std::string> FileSystemSkinStore::folderNames(const std::string& folder) const {
    return sortedNames(folder, true, {});
}

std::vector<std::string> FileSystemSkinStore::zipArchiveNames(const std::string& folder) const {
    return sortedNames(folder, false, ".zip");
}

std::optional<std::string>
FileSystemSkinStore::findFileIgnoringCase(const std::string& folder,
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

std::string FileSystemSkinStore::fileStamp(const std::string& path) const {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return {};
    return std::to_string(status.st_size) + "/" + std::to_string(status.st_mtim.tv_sec) + "." +
           std::to_string(status.st_mtim.tv_nsec);
}

bool FileSystemSkinStore::removeFile(const std::string& path) {
    std::error_code error;
    return fs::remove(path, error);
}

} // namespace tally
