#pragma once

#include "core/DeviceRoutes.h"
#include "core/MaintenanceWindow.h"
#include "ui/models/DeviceFields.h"
#include "ui/models/DeviceGrid.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tally {

class Clock;
class DeviceList;
class DialogHost;
class EventLog;
class MessageBoxes;
class SettingsFile;
struct Settings;

// The device editor's behaviour: the grid, the device dialog's fields and
// what each button does. The device list is only replaced by OK, and with it
// the settings' Via links and maintenance windows of the devices shown: they
// follow a renamed device and go with a deleted one.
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
    // Around DeviceRoutes::conflictWith's reason.
    static constexpr const char* kViaRefusedText =
        "This Via choice is refused: %1.\r\nA device is reached through one other device at "
        "most, and never through itself.";
    static constexpr const char* kMaintenancePastText =
        "The maintenance window would end before it begins.\r\nPlease choose a later end.";

    // clock: the time maintenance windows go by.
    DeviceEditor(DeviceList& devices, Settings& settings, SettingsFile& settingsFile,
                 MessageBoxes& messages, EventLog& log, DialogHost& host, const Clock& clock);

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
    // The names the device dialog's Via offers: every other device's, in
    // grid order, each once.
    const std::vector<std::string>& viaChoices() const { return viaChoices_; }
    // True, after saying why, when the device dialog's OK is refused: the
    // name is blank, the Via choice would close a loop (or give the device a
    // second parent), or the maintenance window has ended already.
    bool refusesDevice();
    // The device dialog's OK: writes the fields into the grid.
    void acceptDevice();

    void cancel() { changed_ = false; }
    // Replaces the device list with the grid; asks to save when changed.
    void ok();

private:
    bool refuseWhenFull();
    void loadUnseen();
    void prepareDialog(bool adding);
    std::string viaConflict() const;
    bool maintenanceEndsTooSoon() const;
    void reroute(const std::string& before, const std::string& after);
    void applyRoutesAndMaintenance();
    std::vector<ViaLink> editedLinks() const;
    std::vector<MaintenanceWindow> editedWindows() const;
    int rowLoadedAs(const std::string& name) const;
    void saveAndRestart();
    void applyUnsaved();

    DeviceList& devices_;
    Settings& settings_;
    SettingsFile& settingsFile_;
    MessageBoxes& messages_;
    EventLog& log_;
    DialogHost& host_;
    const Clock& clock_;
    DeviceGrid grid_;
    DeviceFields fields_;
    std::string dialogTitle_ = kAddTitle;
    bool changed_ = false;
    std::vector<std::string> viaChoices_;
    // The device names the grid was loaded with, and each one's one-off
    // maintenance end then.
    std::set<std::string> loadedNames_;
    std::map<std::string, std::string> loadedMaintenance_;
};

} // namespace tally
