#pragma once

#include "core/MessageBoxes.h"

namespace tally {

// The logic's message boxes as modal Qt message boxes under the program's
// title.
class QtMessageBoxes : public MessageBoxes {
public:
    void error(const std::string& text) override;
    void warning(const std::string& text) override;
    void information(const std::string& text) override;
    bool confirm(const std::string& text) override;
};

} // namespace tally
