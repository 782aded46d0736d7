/*
 * Sets up and guards the per-user folder that carries acknowledgement requests and answers between
 * the command and a running program. prepare yields the folder path that the writer and the reader
 * then use. writeAtomically makes a file appear whole under its final name. readOwnFile reads a
 * file back only after checking, on the open descriptor itself, that it is a small regular file of
 * this user. Each function that opens a file holds it in a Descriptor, so every return path closes
 * it.
 */
#include "app/AcknowledgeFolder.h"

#include "platform/Environment.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tally {

namespace {

// The longest name isDeviceName accepts: a 255-byte name passes, a 256-byte one is refused.
constexpr std::size_t kMaxNameBytes = 255;

// Closes the descriptor however the function using it ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Copying is deleted so that only one object ever closes a given descriptor; the negative
    // value of a failed open is kept but never closed.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::string systemError() {
    return std::strerror(errno);
}

// Why the folder's status makes it unsafe to use; empty when it is safe.
std::string unsafeBecause(const struct stat& status) {
    if (!S_ISDIR(status.st_mode))
        return "it is not a folder";
    if (status.st_uid != ::geteuid())
        return "it belongs to another user";
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "others may write to it";
    return {};
}

// Unique among this user's commands: the process and a counter.
std::string temporaryName(const std::string& name) {
    // The atomic counter keeps two threads of one process apart; process 1234 writing "web" gets
    // ".new-1234-0-web", then ".new-1234-1-web", names that start with neither the request nor the
    // answer prefix.
    static std::atomic<unsigned> counter{0};
    return ".new-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + name;
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        // An interrupted write is retried and a short one continues where it stopped; a write of
        // zero or any other error gives up.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

std::optional<std::string> AcknowledgeFolder::prepare(const Environment& environment,
                                                      std::string& error) {
    const auto runtime = environment.variable("XDG_RUNTIME_DIR");
    if (!runtime || runtime->empty() || runtime->front() != '/') {
        error = "XDG_RUNTIME_DIR is not set to a folder";
        return std::nullopt;
    }
    const std::string folder = *runtime + "/" + kFolderName;
    // An existing folder is accepted here and judged by the checks below, so a folder this user
    // made earlier is reused.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = folder + " cannot be made (" + systemError() + ")";
        return std::nullopt;
    }
    struct stat status {};
    // lstat, not stat: a symbolic link in the folder's place is judged itself and refused as not a
    // folder, rather than followed.
    if (::lstat(folder.c_str(), &status) != 0) {
        error = folder + " cannot be read (" + systemError() + ")";
        return std::nullopt;
    }
    if (const std::string reason = unsafeBecause(status); !reason.empty()) {
        error = folder + " is not used: " + reason;
        return std::nullopt;
    }
    return folder;
}

bool AcknowledgeFolder::writeAtomically(const std::string& folder, const std::string& name,
                                        const std::string& text) {
    const std::string temporary = folder + "/" + temporaryName(name);
    bool written = false;
    {
        // O_EXCL with O_NOFOLLOW fails on any file or link already at the temporary path instead
        // of writing through it.
        const Descriptor file(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file.get() < 0)
            return false;
        written = writeAll(file.get(), text);
    }
    // The descriptor is closed by the end of the block above; the rename replaces an earlier file
    // of that name in one step, and on any failure the temporary file is removed.
    if (written && ::rename(temporary.c_str(), (folder + "/" + name).c_str()) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
}

std::optional<std::string> AcknowledgeFolder::readOwnFile(const std::string& path,
                                                          std::string& refusal) {
    // No following of links, no waiting on a FIFO's writer.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        refusal = errno == ELOOP ? "a symbolic link" : systemError();
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        refusal = systemError();
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        refusal = "not a regular file";
        return std::nullopt;
    }
    if (status.st_uid != ::geteuid()) {
        refusal = "another user's file";
        return std::nullopt;
    }
    if (status.st_size > static_cast<off_t>(kMaxFileBytes)) {
        refusal = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return std::nullopt;
    }
    // One byte more than allowed: a file that grew after fstat fills all 1025 slots and is refused
    // below rather than cut to 1024 bytes.
    std::array<char, kMaxFileBytes + 1> buffer{};
    std::size_t size = 0;
    while (size < buffer.size()) {
        const ssize_t got = ::read(file.get(), buffer.data() + size, buffer.size() - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    // Grown since it was looked at.
    if (size > kMaxFileBytes) {
        refusal = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return std::nullopt;
    }
    return std::string(buffer.data(), size);
}

// "web,1" is refused for its comma and "lamp\t2" for its tab; an empty name and one of 256 bytes
// are refused for their lengths.
bool AcknowledgeFolder::isDeviceName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxNameBytes &&
           std::none_of(name.begin(), name.end(), [](char c) {
               const auto byte = static_cast<unsigned char>(c);
               return byte < 0x20 || byte == 0x7F || c == ',';
           });
}

} // namespace tally
