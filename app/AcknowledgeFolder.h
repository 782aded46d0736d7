#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tally {

class Environment;

// The folder under $XDG_RUNTIME_DIR through which "tallylamp --ack NAME"
// reaches a running program of the same user: the command leaves a request
// file there and waits for the answer file the program writes beside it.
// Only this user's own files are read, and only small regular ones.
class AcknowledgeFolder {
public:
    static constexpr const char* kFolderName = "tallylamp";
    static constexpr const char* kRequestPrefix = "request-";
    static constexpr const char* kAnswerPrefix = "answer-";
    // A device name and its line break fit many times over.
    static constexpr std::size_t kMaxFileBytes = 1024;

    // The folder, made 0700 when missing. Nothing, with why, when
    // XDG_RUNTIME_DIR is not set or the folder is not this user's alone
    // (another owner, writable by group or others, not a folder).
    static std::optional<std::string> prepare(const Environment& environment, std::string& error);

    // Writes text to folder/name through a new file and a rename, so that a
    // reader never sees half of it. False when it cannot be written.
    static bool writeAtomically(const std::string& folder, const std::string& name,
                                const std::string& text);

    // The bytes of path when it is a regular file of this user (a symbolic
    // link is not followed) of at most kMaxFileBytes; else nothing, with why.
    // Never waits: a FIFO is refused, not opened for reading.
    static std::optional<std::string> readOwnFile(const std::string& path, std::string& refusal);

    // A device name as a request may carry it: not empty, at most 255
    // bytes, without commas or control characters.
    static bool isDeviceName(const std::string& name);
};

} // namespace tally
