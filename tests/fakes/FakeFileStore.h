#pragma once

#include "platform/FileStore.h"

#include <map>
#include <string>

namespace tally::test {

// Files held in memory. A path can be set to fail reading part-way or to
// refuse writes, which real files cannot be made to do on demand.
class FakeFileStore : public FileStore {
public:
    std::map<std::string, std::string> files;
    std::map<std::string, FileReadResult> readFailures;
    std::string writeError; // returned by every write when not empty
    int writes = 0;

    FileReadResult readFile(const std::string& path) const override {
        if (const auto failure = readFailures.find(path); failure != readFailures.end())
            return failure->second;
        const auto found = files.find(path);
        if (found == files.end())
            return {FileReadResult::Status::NotFound, {}, "No such file or directory"};
        return {FileReadResult::Status::Ok, found->second, {}};
    }

    std::string writeFileReplacing(const std::string& path, std::string_view content) override {
        ++writes;
        if (!writeError.empty())
            return writeError;
        files[path] = std::string(content);
        return {};
    }

    bool copyFileIfAbsent(const std::string& from, const std::string& to) override {
        const auto source = files.find(from);
        if (source == files.end() || files.count(to) != 0)
            return false;
        files[to] = source->second;
        return true;
    }
};

} // namespace tally::test
