#pragma once

#include <optional>
#include <string>

namespace tally {

// "tallylamp --headless": the monitor without a window or a display. The
// toolkit runs on its offscreen platform, which the printed report needs
// for its fonts; nothing is ever shown.
class HeadlessProgram {
public:
    static int run(int argc, char** argv, const std::optional<std::string>& settingsFile);
};

} // namespace tally
