#pragma once

#include "platform/LineFile.h"

#include <cstdio>
#include <string>

namespace tally {

// Appends to a file that is renamed to "path.1" (and "path.1" to "path.2",
// and so on) once the next line would take it past its size limit. The
// folder is made when missing. The file is opened for each line, so a file
// removed or rotated from outside is simply started again. The file is never
// opened through a symbolic link: one in its place is refused, so a link
// planted in the log's folder cannot make the program write elsewhere.
class RotatingLineFile : public LineFile {
public:
    RotatingLineFile(std::string path, std::size_t maxBytes, int keptCopies);

    bool appendLine(const std::string& line) override;
    std::string failure() const override { return failure_; }

private:
    int open();
    bool fail(const std::string& why, int error);
    void rotate();
    std::string copyName(int number) const;

    std::string path_;
    std::size_t maxBytes_;
    int keptCopies_;
    std::string failure_;
};

} // namespace tally
