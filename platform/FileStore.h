#pragma once

#include <string>
#include <string_view>

namespace tally {

// Outcome of reading a whole file.
struct FileReadResult {
    enum class Status {
        Ok,         // the whole file is in content
        NotFound,   // there is no such file
        OpenFailed, // it exists but could not be opened (permissions, a folder, ...)
        ReadError,  // reading stopped part-way; content holds the bytes read before
    };
    Status status = Status::Ok;
    std::string content;
    std::string errorText; // the system's description, empty when Ok
};

// Whole-file access for the program's own files.
class FileStore {
public:
    virtual ~FileStore() = default;

    virtual FileReadResult readFile(const std::string& path) const = 0;

    // Replaces the file with content as one step: readers see either the old
    // file or the complete new one, never a half-written file. Returns an
    // empty text on success, else the system's description of the failure.
    virtual std::string writeFileReplacing(const std::string& path, std::string_view content) = 0;

    // Copies from to to unless to exists already; an existing file is never
    // touched. Returns true when a copy was made.
    virtual bool copyFileIfAbsent(const std::string& from, const std::string& to) = 0;
};

} // namespace tally
