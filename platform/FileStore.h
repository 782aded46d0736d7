#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tally {

// Outcome of reading a whole file.
struct FileReadResult {
    enum class Status {
        Ok,         // the whole file is in content
        NotFound,   // there is no such file
        OpenFailed, // it exists but is not read: permissions, not a regular file, too large
        ReadError,  // reading stopped part-way; content holds the bytes read before
    };
    Status status = Status::Ok;
    std::string content;
    std::string errorText; // the system's description, empty when Ok
};

// Whole-file access for the program's own files.
class FileStore {
public:
    // The program's own files are small; anything larger is not one of them.
    static constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;
    static constexpr const char* kNotRegularText = "not a regular file";
    static constexpr const char* kTooLargeText = "larger than 4 MiB";

    virtual ~FileStore() = default;

    // Only a regular file of at most kMaxFileBytes is read; a FIFO, a device,
    // a folder or a larger file is OpenFailed with one of the texts above.
    virtual FileReadResult readFile(const std::string& path) const = 0;

    // Replaces the file with content as one step: readers see either the old
    // file or the complete new one, never a half-written file. The new file
    // is readable and writable by its owner only. Returns an
    // empty text on success, else the system's description of the failure.
    virtual std::string writeFileReplacing(const std::string& path, std::string_view content) = 0;

    // Copies from to to unless to exists already; an existing file is never
    // touched. The copy is its owner's only. Returns true when a copy was made.
    virtual bool copyFileIfAbsent(const std::string& from, const std::string& to) = 0;
};

} // namespace tally
