#pragma once

#include <string>
#include <vector>

namespace tally {

// The program's release history, newest first: each release opens a line
// "  Vx.yy : first change", further changes follow on lines beginning with
// eight spaces and "- ".
class VersionHistory {
public:
    static const std::vector<std::string>& lines();
    // The lines joined with line breaks, as the window shows them.
    static std::string text();
};

} // namespace tally
