#pragma once

#include "core/CheckTimer.h"
#include "core/MessageBoxes.h"
#include "core/ProgramExit.h"
#include "core/SettingsReadListener.h"
#include "core/SkinList.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tally::test {

// Stands in for every window-side link of the logic and writes what it was
// asked to do into one list, so tests can check both the calls and their order.
class RecordingUi : public MessageBoxes,
                    public CheckTimer,
                    public ProgramExit,
                    public SkinList,
                    public SettingsReadListener {
public:
    std::vector<std::string> calls;
    std::vector<std::string> skins; // the skin folders that exist
    std::vector<std::string> selected;
    bool confirmAnswer = true;

    void error(const std::string& text) override { calls.push_back("error: " + text); }
    void warning(const std::string& text) override { calls.push_back("warning: " + text); }
    void information(const std::string& text) override { calls.push_back("info: " + text); }
    bool confirm(const std::string& text) override {
        calls.push_back("confirm: " + text);
        return confirmAnswer;
    }
    // Recorded as the box it looks like; its kind goes into alertKinds.
    void alert(AlertBoxKind kind, AlertBoxLook look, const std::string& text) override {
        alertKinds.push_back(kind);
        calls.push_back((look == AlertBoxLook::Warning ? "warning: " : "info: ") + text);
    }
    std::vector<AlertBoxKind> alertKinds;

    void stop() override { calls.push_back("timer stop"); }
    void start() override { calls.push_back("timer start"); }
    void setIntervalMs(int milliseconds) override {
        calls.push_back("timer interval " + std::to_string(milliseconds));
    }

    void endProgram(int exitCode) override { calls.push_back("exit " + std::to_string(exitCode)); }

    void selectByName(const std::string& name) override {
        if (std::find(skins.begin(), skins.end(), name) != skins.end())
            selected = {name}; // one skin is current at a time
    }
    std::vector<std::string> selectedNames() const override { return selected; }

    void settingsRead() override { calls.push_back("settings read"); }
};

} // namespace tally::test
