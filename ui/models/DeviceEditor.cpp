#include "ui/models/DeviceEditor.h"

#include "core/DeviceList.h"
#include "core/EventLog.h"
#include "core/MessageBoxes.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "platform/Clock.h"
#include "ui/models/DialogHost.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace tally {

namespace {

// The latest end of name's one-off windows in force at now; empty when none is.
std::string oneOffEnd(const std::vector<MaintenanceWindow>& windows, const std::string& name,
                      const LocalTime& now) {
    std::vector<MaintenanceWindow> oneOffs;
    std::copy_if(windows.begin(), windows.end(), std::back_inserter(oneOffs),
                 [&](const MaintenanceWindow& window) { return window.oneOff; });
    const auto end = MaintenanceWindow::activeUntil(oneOffs, name, now);
    return end ? MaintenanceWindow::timeText(*end) : std::string();
}

std::string parentOf(const std::vector<ViaLink>& links, const std::string& child) {
    const auto link = std::find_if(links.begin(), links.end(),
                                   [&](const ViaLink& l) { return l.child == child; });
    return link != links.end() ? link->parent : std::string();
}

// Replaces "%1" in format with part.
std::string filledIn(const std::string& format, const std::string& part) {
    const std::size_t at = format.find("%1");
    if (at == std::string::npos)
        return format;
    std::string text = format.substr(0, at);
    text += part;
    text += std::string_view(format).substr(at + 2);
    return text;
}

template <typename T> bool sameItems(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::is_permutation(a.begin(), a.end(), b.begin());
}

} // namespace

DeviceEditor::DeviceEditor(DeviceList& devices, Settings& settings, SettingsFile& settingsFile,
                           MessageBoxes& messages, EventLog& log, DialogHost& host,
                           const Clock& clock)
    : devices_(devices), settings_(settings), settingsFile_(settingsFile), messages_(messages),
      log_(log), host_(host), clock_(clock) {}

void DeviceEditor::open() {
    log_.addToLog("EDIT DEVICES: Window Active");
    host_.waitWhileChecking();
    grid_.load(devices_);
    loadUnseen();
}

// Each loaded device's Via parent and the one-off window it is in now.
void DeviceEditor::loadUnseen() {
    const LocalTime now = clock_.localNow();
    loadedNames_.clear();
    loadedMaintenance_.clear();
    for (int r = 1; r <= grid_.rowCount(); ++r) {
        DeviceGrid::Unseen& unseen = grid_.unseen(r);
        if (unseen.loadedName.empty())
            continue;
        loadedNames_.insert(unseen.loadedName);
        grid_.row(r)[DeviceGrid::kViaColumn] = parentOf(settings_.via, unseen.loadedName);
        unseen.maintenanceEnd = oneOffEnd(settings_.maintenance, unseen.loadedName, now);
        loadedMaintenance_.emplace(unseen.loadedName, unseen.maintenanceEnd);
    }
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
    const std::string name =
        grid_.isGapRow(grid_.selectedRow()) ? std::string() : grid_.row(grid_.selectedRow())[0];
    grid_.deleteSelected();
    // No device of that name is left to be reached through.
    if (!name.empty() && !grid_.hasDevice(name))
        reroute(name, "");
}

bool DeviceEditor::addDevice() {
    changed_ = true;
    if (refuseWhenFull())
        return false;
    dialogTitle_ = kAddTitle;
    prepareDialog(true);
    return true;
}

bool DeviceEditor::editDevice() {
    changed_ = true;
    if (grid_.isGapRow(grid_.selectedRow()))
        return false;
    dialogTitle_ = kEditTitle;
    fields_.loadFrom(grid_.row(grid_.selectedRow()), grid_.unseen(grid_.selectedRow()));
    prepareDialog(false);
    return true;
}

// The Via choices, and a maintenance end to start from. A new device starts
// without a maintenance window whatever the previous use left.
void DeviceEditor::prepareDialog(bool adding) {
    const std::string self = adding ? std::string() : grid_.row(grid_.selectedRow())[0];
    viaChoices_.clear();
    for (int r = 1; r <= grid_.rowCount(); ++r) {
        const std::string& name = grid_.row(r)[0];
        if (!grid_.isGapRow(r) && !name.empty() && name != self &&
            std::find(viaChoices_.begin(), viaChoices_.end(), name) == viaChoices_.end())
            viaChoices_.push_back(name);
    }
    DeviceForm form = fields_.form();
    if (adding)
        form.maintenance = DeviceForm::Maintenance::None;
    if (form.maintenance != DeviceForm::Maintenance::Until)
        form.maintenanceUntil =
            MaintenanceChoice::endOf(MaintenanceChoice::Period::UntilTomorrow, clock_.localNow());
    fields_.store(form);
}

bool DeviceEditor::refusesDevice() {
    if (!fields_.hasName()) {
        messages_.warning(kNameMissingText);
        return true;
    }
    if (const std::string conflict = viaConflict(); !conflict.empty()) {
        messages_.warning(filledIn(kViaRefusedText, conflict));
        return true;
    }
    if (maintenanceEndsTooSoon()) {
        messages_.warning(kMaintenancePastText);
        return true;
    }
    return false;
}

// Why the grid's links would not hold once the dialog's device is in,
// renamed as it would be; empty when they hold. The device's own link is
// tried last, so the reason is about the choice just made.
std::string DeviceEditor::viaConflict() const {
    const bool adding = dialogTitle_ == kAddTitle;
    const int edited = adding ? 0 : grid_.selectedRow();
    DeviceGrid::Row device = adding ? DeviceGrid::Row{} : grid_.row(edited);
    const std::string before = device[0];
    DeviceGrid::Unseen unseen;
    fields_.writeInto(device, unseen, clock_.localNow());
    const bool carried = !before.empty() && before != device[0];
    std::vector<ViaLink> links;
    for (int r = 1; r <= grid_.rowCount(); ++r) {
        const DeviceGrid::Row& cells = grid_.row(r);
        if (r == edited || grid_.isGapRow(r) || cells[DeviceGrid::kViaColumn].empty())
            continue;
        const std::string& parent = cells[DeviceGrid::kViaColumn];
        links.push_back({cells[0], carried && parent == before ? device[0] : parent});
    }
    if (!device[DeviceGrid::kViaColumn].empty())
        links.push_back({device[0], device[DeviceGrid::kViaColumn]});
    DeviceRoutes routes;
    for (const ViaLink& link : links) {
        std::string conflict = routes.conflictWith(link);
        if (!conflict.empty())
            return conflict;
        routes.add(link);
    }
    return {};
}

// A chosen end that has passed; one kept as the row had it is let be.
bool DeviceEditor::maintenanceEndsTooSoon() const {
    if (fields_.form().maintenance != DeviceForm::Maintenance::Until)
        return false;
    const LocalTime now = clock_.localNow();
    const std::string end = fields_.maintenanceEnd(now);
    const bool kept =
        dialogTitle_ == kEditTitle && grid_.unseen(grid_.selectedRow()).maintenanceEnd == end;
    return !kept && end <= MaintenanceWindow::timeText(now);
}

void DeviceEditor::acceptDevice() {
    const bool adding = dialogTitle_ == kAddTitle;
    const int below = grid_.selectedRow();
    const int target = adding ? grid_.takeRowForNewEntry() : below;
    const std::string before = adding ? std::string() : grid_.row(target)[0];
    fields_.writeInto(grid_.row(target), grid_.unseen(target), clock_.localNow());
    const std::string& after = grid_.row(target)[0];
    if (!before.empty() && before != after && !grid_.hasDevice(before))
        reroute(before, after);
    grid_.select(target);
    grid_.showCountOfLimit();
    if (adding)
        grid_.bringBelow(target, below);
}

// Devices reached through before are reached through after; none when after
// is empty.
void DeviceEditor::reroute(const std::string& before, const std::string& after) {
    for (int r = 1; r <= grid_.rowCount(); ++r)
        if (std::string& via = grid_.row(r)[DeviceGrid::kViaColumn]; via == before)
            via = after;
}

bool DeviceEditor::refuseWhenFull() {
    if (!grid_.isFull())
        return false;
    messages_.warning(kFullText);
    return true;
}

void DeviceEditor::ok() {
    applyRoutesAndMaintenance();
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

// Lines unchanged in substance keep their order, so an unchanged file saves
// as it was.
void DeviceEditor::applyRoutesAndMaintenance() {
    if (std::vector<ViaLink> links = editedLinks(); !sameItems(links, settings_.via))
        settings_.via = std::move(links);
    if (std::vector<MaintenanceWindow> windows = editedWindows();
        !sameItems(windows, settings_.maintenance))
        settings_.maintenance = std::move(windows);
}

// The grid's links, then those of devices the grid never showed.
std::vector<ViaLink> DeviceEditor::editedLinks() const {
    std::vector<ViaLink> links;
    DeviceRoutes routes;
    const auto take = [&](const ViaLink& link) {
        if (routes.add(link))
            links.push_back(link);
    };
    for (int r = 1; r <= grid_.rowCount(); ++r)
        if (!grid_.isGapRow(r) && !grid_.row(r)[0].empty() &&
            !grid_.row(r)[DeviceGrid::kViaColumn].empty())
            take({grid_.row(r)[0], grid_.row(r)[DeviceGrid::kViaColumn]});
    // Their parent follows a renamed device, and a deleted one takes them.
    for (ViaLink link : settings_.via) {
        if (loadedNames_.contains(link.child))
            continue;
        if (loadedNames_.contains(link.parent)) {
            const int r = rowLoadedAs(link.parent);
            if (r == 0)
                continue;
            link.parent = grid_.row(r)[0];
        }
        take(link);
    }
    return links;
}

// Each loaded device's windows under its name now, none for a deleted one;
// its one-off windows replaced when its maintenance end was changed.
std::vector<MaintenanceWindow> DeviceEditor::editedWindows() const {
    const auto changedEnd = [&](int r) {
        const DeviceGrid::Unseen& unseen = grid_.unseen(r);
        const auto loaded = loadedMaintenance_.find(unseen.loadedName);
        return loaded == loadedMaintenance_.end() || loaded->second != unseen.maintenanceEnd;
    };
    std::vector<MaintenanceWindow> windows;
    for (MaintenanceWindow window : settings_.maintenance) {
        if (loadedNames_.contains(window.device)) {
            const int r = rowLoadedAs(window.device);
            if (r == 0 || (window.oneOff && changedEnd(r)))
                continue;
            window.device = grid_.row(r)[0];
        }
        windows.push_back(std::move(window));
    }
    for (int r = 1; r <= grid_.rowCount(); ++r) {
        const auto end = DeviceFields::momentOf(grid_.unseen(r).maintenanceEnd);
        if (end && changedEnd(r) && !grid_.isGapRow(r) && !grid_.row(r)[0].empty())
            windows.push_back(MaintenanceWindow::oneOffUntil(grid_.row(r)[0], *end));
    }
    return windows;
}

// The first row loaded with that name; 0 when it has been deleted.
int DeviceEditor::rowLoadedAs(const std::string& name) const {
    for (int r = 1; r <= grid_.rowCount(); ++r)
        if (grid_.unseen(r).loadedName == name && !grid_.isGapRow(r) && !grid_.row(r)[0].empty())
            return r;
    return 0;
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
