#include "platform/linux/RotatingLineFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace tally {

namespace fs = std::filesystem;

std::unique_ptr<LineFile> makeRotatingLineFile(std::string path, std::size_t maxBytes,
                                               int keptCopies) {
    return std::make_unique<RotatingLineFile>(std::move(path), maxBytes, keptCopies);
}

RotatingLineFile::RotatingLineFile(std::string path, std::size_t maxBytes, int keptCopies)
    : path_(std::move(path)), maxBytes_(maxBytes), keptCopies_(keptCopies) {}

bool RotatingLineFile::appendLine(const std::string& line) {
    std::error_code error;
    const fs::path file(path_);
    if (file.has_parent_path())
        fs::create_directories(file.parent_path(), error);
    const auto size = fs::file_size(file, error);
    if (!error && size > 0 && size + line.size() + 1 > maxBytes_)
        rotate();
    std::ofstream out(path_, std::ios::binary | std::ios::app);
    out << line << '\n';
    out.flush();
    return static_cast<bool>(out);
}

void RotatingLineFile::rotate() {
    std::error_code error;
    fs::remove(copyName(keptCopies_), error);
    for (int number = keptCopies_ - 1; number >= 1; --number)
        fs::rename(copyName(number), copyName(number + 1), error);
    fs::rename(path_, keptCopies_ > 0 ? copyName(1) : path_ + ".old", error);
    if (keptCopies_ <= 0)
        fs::remove(path_ + ".old", error);
}

std::string RotatingLineFile::copyName(int number) const {
    return path_ + "." + std::to_string(number);
}

} // namespace tally
