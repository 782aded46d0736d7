#pragma once

#include "ui/models/DeviceFields.h"
#include "ui/models/DeviceGrid.h"

#include <string>

namespace tally {

class DeviceList;
class DialogHost;
class EventLog;
class MessageBoxes;
class SettingsFile;

// The device editor's behaviour: the grid, the device dialog's fields and
// what each button does. The device list is only replaced by OK.
class DeviceEditor {
public:
    static constexpr const char* kAddTitle = "Add Device";
    static constexpr const char* kEditTitle = "Edit Device";
    static constexpr const char* kSaveQuestion = "Do you wish to save changes now?";
    static constexpr const char* kFullText =
        "The device list is full.\r\nThe toolbar shows at most 999 devices and gaps; delete an "
        "entry before adding another.";

    static constexpr const char* kNameMissingText =
        "Please enter a DeviceName.\r\nThe device list ends at the first row without a name, so "
        "the devices below it would be lost. For an empty line between devices use \"Add Gap\".";

    DeviceEditor(DeviceList& devices, SettingsFile& settingsFile, MessageBoxes& messages,
                 EventLog& log, DialogHost& host);

    // Logs, waits for the running cycle and rebuilds the grid from the list.
    void open();

    DeviceGrid& grid() { return grid_; }
    const DeviceGrid& grid() const { return grid_; }
    DeviceFields& fields() { return fields_; }
    const DeviceFields& fields() const { return fields_; }
    bool changed() const { return changed_; }

    void moveUp();
    void moveDown();
    void addGap();
    void deleteDevice();

    // Both mark the editor changed. They return false when the device dialog
    // is not to open: the list is full, or the selected row is a gap.
    bool addDevice();
    bool editDevice();
    // The device dialog's title for the current use.
    const std::string& dialogTitle() const { return dialogTitle_; }
    // True, after saying why, when the device dialog's OK is refused: the
    // name is blank.
    bool refusesDevice();
    // The device dialog's OK: writes the fields into the grid.
    void acceptDevice();

    void cancel() { changed_ = false; }
    // Replaces the device list with the grid; asks to save when changed.
    void ok();

private:
    bool refuseWhenFull();
    void saveAndRestart();
    void applyUnsaved();

    DeviceList& devices_;
    SettingsFile& settingsFile_;
    MessageBoxes& messages_;
    EventLog& log_;
    DialogHost& host_;
    DeviceGrid grid_;
    DeviceFields fields_;
    std::string dialogTitle_ = kAddTitle;
    bool changed_ = false;
};

} // namespace tally
