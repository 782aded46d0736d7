#include "platform/linux/LocalFileStore.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tally {

namespace {

// The settings file and its copies hold a password: its owner's alone.
constexpr mode_t ownerOnlyMode = 0600;

// Owns a file descriptor and closes it when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return descriptor_; }
    bool isOpen() const { return descriptor_ >= 0; }

    // Closes now so a write-back error can be seen; false with errno set.
    // Linux frees the descriptor even when close is interrupted, so EINTR
    // is not retried and not counted as a failure.
    bool close() {
        if (!isOpen())
            return true;
        const int result = ::close(descriptor_);
        descriptor_ = -1;
        return result == 0 || errno == EINTR;
    }

private:
    int descriptor_;
};

// A temporary file next to target, removed again unless keep() is called.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target)
        : path_(target + ".XXXXXX"), file_(::mkostemp(path_.data(), O_CLOEXEC)),
          removeOnExit_(file_.isOpen()) {}
    ~TemporaryFile() {
        if (removeOnExit_)
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    FileDescriptor& file() { return file_; }
    const std::string& path() const { return path_; }
    void keep() { removeOnExit_ = false; }

private:
    std::string path_;
    FileDescriptor file_;
    bool removeOnExit_;
};

int openRetrying(const std::string& path, int flags, mode_t mode = 0) {
    int descriptor = -1;
    do {
        descriptor = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

std::string systemText(int error) {
    return std::system_category().message(error);
}

std::string describeFailure(const std::string& path, int error) {
    return path + ": " + systemText(error);
}

// Reads to the end, handing each chunk to consume. False with errno set when
// a read fails or consume returns false.
template <typename Consume> bool readChunks(int descriptor, Consume consume) {
    std::array<char, 64 * 1024> buffer{};
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
        if (count < 0 && errno == EAGAIN)
            errno = EIO; // a regular file never blocks; a changed one is broken off
        if (count == 0)
            return true;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!consume(std::string_view(buffer.data(), static_cast<std::size_t>(count))))
            return false;
    }
}

// write() may take only part of the bytes; false with errno set on failure.
bool writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

FileReadResult openFailure(int error) {
    FileReadResult result;
    const bool missing = error == ENOENT || error == ENOTDIR;
    result.status = missing ? FileReadResult::Status::NotFound : FileReadResult::Status::OpenFailed;
    result.errorText = systemText(error);
    return result;
}

FileReadResult refusal(const char* why) {
    return {FileReadResult::Status::OpenFailed, {}, why};
}

// Opens path for reading without waiting on a FIFO or a terminal; nothing
// with the reason when it is not a regular file the store reads.
int openRegularFile(const std::string& path, FileReadResult& refused) {
    const int descriptor = openRetrying(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        refused = openFailure(errno);
        return -1;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        refused = openFailure(errno);
    else if (!S_ISREG(status.st_mode))
        refused = refusal(FileStore::kNotRegularText);
    else if (static_cast<std::uintmax_t>(status.st_size) > FileStore::kMaxFileBytes)
        refused = refusal(FileStore::kTooLargeText);
    else
        return descriptor;
    ::close(descriptor);
    return -1;
}

} // namespace

FileReadResult LocalFileStore::readFile(const std::string& path) const {
    FileReadResult result;
    const FileDescriptor file(openRegularFile(path, result));
    if (!file.isOpen())
        return result;

    // A file that grows while it is read is held to the same limit.
    bool tooLarge = false;
    const auto append = [&result, &tooLarge](std::string_view chunk) {
        tooLarge = result.content.size() + chunk.size() > kMaxFileBytes;
        if (!tooLarge)
            result.content.append(chunk);
        return !tooLarge;
    };
    if (readChunks(file.get(), append))
        return result;
    if (tooLarge)
        return refusal(kTooLargeText);
    result.status = FileReadResult::Status::ReadError;
    result.errorText = systemText(errno);
    return result;
}

std::string LocalFileStore::writeFileReplacing(const std::string& path, std::string_view content) {
    TemporaryFile temporary(path);
    FileDescriptor& file = temporary.file();
    if (!file.isOpen())
        return describeFailure(path, errno);
    // mkostemp creates the file as 0600; the umask cannot widen it.
    const bool written = writeAll(file.get(), content) &&
                         ::fchmod(file.get(), ownerOnlyMode) == 0 && ::fsync(file.get()) == 0 &&
                         file.close();
    if (!written || ::rename(temporary.path().c_str(), path.c_str()) != 0)
        return describeFailure(path, errno);
    temporary.keep();
    return {};
}

bool LocalFileStore::copyFileIfAbsent(const std::string& from, const std::string& to) {
    FileReadResult refused;
    const FileDescriptor source(openRegularFile(from, refused));
    if (!source.isOpen())
        return false;
    FileDescriptor target(openRetrying(to, O_WRONLY | O_CREAT | O_EXCL, ownerOnlyMode));
    if (!target.isOpen())
        return false;

    std::size_t copied = 0;
    const auto copy = [&target, &copied](std::string_view chunk) {
        copied += chunk.size();
        return copied <= kMaxFileBytes && writeAll(target.get(), chunk);
    };
    if (readChunks(source.get(), copy) && ::fchmod(target.get(), ownerOnlyMode) == 0 &&
        target.close())
        return true;
    ::unlink(to.c_str());
    return false;
}

} // namespace tally
