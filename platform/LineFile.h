#pragma once

#include <memory>
#include <string>

namespace tally {

// A text file that lines are appended to, for records that outlive the run.
class LineFile {
public:
    virtual ~LineFile() = default;
    // Appends line and a line end. False when it could not be written.
    virtual bool appendLine(const std::string& line) = 0;
    // Why the last line could not be written; empty when it was.
    virtual std::string failure() const { return {}; }
};

// The event log's file: path, rotated before it would grow past maxBytes,
// keeping keptCopies older files (path.1 newest).
std::unique_ptr<LineFile> makeRotatingLineFile(std::string path, std::size_t maxBytes,
                                               int keptCopies);

} // namespace tally
