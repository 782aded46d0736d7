#include "ui/models/DeviceEditor.h"

#include "core/DeviceList.h"
#include "core/EventLog.h"
#include "core/MessageBoxes.h"
#include "core/SettingsFile.h"
#include "ui/models/DialogHost.h"

namespace tally {

DeviceEditor::DeviceEditor(DeviceList& devices, SettingsFile& settingsFile, MessageBoxes& messages,
                           EventLog& log, DialogHost& host)
    : devices_(devices), settingsFile_(settingsFile), messages_(messages), log_(log), host_(host) {}

void DeviceEditor::open() {
    log_.addToLog("EDIT DEVICES: Window Active");
    host_.waitWhileChecking();
    grid_.load(devices_);
}

void DeviceEditor::moveUp() {
    changed_ = true;
    grid_.moveUp();
}

void DeviceEditor::moveDown() {
    changed_ = true;
    grid_.moveDown();
}

void DeviceEditor::addGap() {
    changed_ = true;
    if (!refuseWhenFull())
        grid_.addGap();
}

void DeviceEditor::deleteDevice() {
    changed_ = true;
    grid_.deleteSelected();
}

bool DeviceEditor::addDevice() {
    changed_ = true;
    if (refuseWhenFull())
        return false;
    dialogTitle_ = kAddTitle;
    return true;
}

bool DeviceEditor::editDevice() {
    changed_ = true;
    if (grid_.isGapRow(grid_.selectedRow()))
        return false;
    dialogTitle_ = kEditTitle;
    fields_.loadFrom(grid_.row(grid_.selectedRow()));
    return true;
}

bool DeviceEditor::refusesDevice() {
    if (fields_.hasName())
        return false;
    messages_.warning(kNameMissingText);
    return true;
}

void DeviceEditor::acceptDevice() {
    const bool adding = dialogTitle_ == kAddTitle;
    const int below = grid_.selectedRow();
    const int target = adding ? grid_.takeRowForNewEntry() : below;
    fields_.writeInto(grid_.row(target));
    grid_.select(target);
    grid_.showCountOfLimit();
    if (adding)
        grid_.bringBelow(target, below);
}

bool DeviceEditor::refuseWhenFull() {
    if (!grid_.isFull())
        return false;
    messages_.warning(kFullText);
    return true;
}

void DeviceEditor::ok() {
    devices_.clear();
    if (grid_.isBlank()) {
        // The tiles must follow the now empty list even though nothing is saved.
        host_.rebuildBar();
        return;
    }
    devices_.replaceAll(grid_.lines());
    if (changed_) {
        if (messages_.confirm(settingsFile_.saveQuestion(kSaveQuestion)))
            saveAndRestart();
        else
            applyUnsaved();
    }
    changed_ = false;
}

void DeviceEditor::applyUnsaved() {
    // Tiles and check batches follow the new list, and checking starts as
    // after a saved edit: the check timer stays stopped after a batch found
    // the list empty.
    host_.rebuildBar();
    host_.startCheckCycle();
}

void DeviceEditor::saveAndRestart() {
    const bool saved = settingsFile_.save();
    host_.rebuildBar();
    // Reading back a file that could not be written would bring the old list
    // back and lose the edit.
    if (saved)
        settingsFile_.load();
    host_.startCheckCycle();
}

} // namespace tally
