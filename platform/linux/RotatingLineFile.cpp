/*
 * Appends newline-terminated lines to a log file and rotates it into numbered copies when the next
 * line would push it past the byte limit. appendLine makes the folder if needed, opens the file
 * for each call and checks its size with fstat. When the line will not fit, it closes the file,
 * calls rotate and opens a fresh file. Any failure sets the text that failure() returns, and a
 * success clears it.
 */
#include "platform/linux/RotatingLineFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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
    int fd = open();
    if (fd < 0)
        return fail(path_ + " cannot be opened", errno);
    struct stat status {};
    // A file that is still empty is never rotated, so a line longer than maxBytes_ is still
    // written. For example, with maxBytes_ 100, a 95-byte file and a 4-character line, 95+4+1 is
    // 100, which is not over the limit, so the line is appended.
    if (::fstat(fd, &status) == 0 && status.st_size > 0 &&
        static_cast<std::size_t>(status.st_size) + line.size() + 1 > maxBytes_) {
        ::close(fd);
        rotate();
        fd = open();
        if (fd < 0)
            return fail(path_ + " cannot be opened", errno);
    }
    const std::string text = line + '\n';
    const ssize_t written = ::write(fd, text.data(), text.size());
    // errno is saved here because close could overwrite it.
    const int writeError = errno;
    ::close(fd);
    if (written != static_cast<ssize_t>(text.size()))
        return fail(path_ + " cannot be written", written < 0 ? writeError : ENOSPC);
    failure_.clear();
    return true;
}

// O_NOFOLLOW fails with ELOOP on a link in the file's place.
int RotatingLineFile::open() {
    return ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
}

bool RotatingLineFile::fail(const std::string& why, int error) {
    failure_ = error == ELOOP ? path_ + " is a symbolic link and is not followed"
                              : why + ": " + std::strerror(error);
    return false;
}

// Renaming and removing act on a link itself, never on what it points to.
void RotatingLineFile::rotate() {
    std::error_code error;
    // With keptCopies_ 3, this removes path.3, moves path.2 to path.3 and path.1 to path.2, then
    // moves path to path.1. Errors are ignored, so missing copies are skipped.
    fs::remove(copyName(keptCopies_), error);
    for (int number = keptCopies_ - 1; number >= 1; --number)
        fs::rename(copyName(number), copyName(number + 1), error);
    // With no copies kept, the file is moved aside and deleted, so the next open starts an empty
    // file.
    fs::rename(path_, keptCopies_ > 0 ? copyName(1) : path_ + ".old", error);
    if (keptCopies_ <= 0)
        fs::remove(path_ + ".old", error);
}

std::string RotatingLineFile::copyName(int number) const {
    return path_ + "." + std::to_string(number);
}

} // namespace tally
