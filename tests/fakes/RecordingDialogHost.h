#pragma once

#include "ui/models/DialogHost.h"

#include <string>
#include <vector>

namespace tally::test {

// Writes what the dialogs ask of the main window into one list. Calls may
// share a list with other recorders so their order can be checked together.
class RecordingDialogHost : public DialogHost {
public:
    explicit RecordingDialogHost(std::vector<std::string>& calls) : calls_(calls) {}

    void waitWhileChecking() override { calls_.push_back("wait while checking"); }
    void rebuildBar() override { calls_.push_back("rebuild bar"); }
    void startCheckCycle() override { calls_.push_back("start check cycle"); }

private:
    std::vector<std::string>& calls_;
};

} // namespace tally::test
