#pragma once

#include "ui/DialogLinks.h"
#include "ui/models/DeviceEditor.h"

#include <QDialog>
#include <QStyle>

class QLabel;
class QTableWidget;
class QToolButton;

namespace tally {

class Clock;
class DeviceDialog;
class DeviceList;
class SettingsFile;
struct Settings;

// "Device Editor": the grid of device-list entries with buttons to add, edit,
// move and delete them. The device list changes only on OK.
class DeviceEditorWindow : public QDialog {
    Q_OBJECT
public:
    // clock: the time maintenance windows go by.
    DeviceEditorWindow(DeviceList& devices, Settings& settings, SettingsFile& settingsFile,
                       const Clock& clock, DialogLinks links, QWidget* parent = nullptr);

    // The menu command: logs, waits for the running cycle, fills the grid
    // from the device list and shows the window.
    void openEditor();

    DeviceEditor& editor() { return editor_; }
    QTableWidget& table() const { return *table_; }
    QLabel& countLabel() const { return *count_; }
    DeviceDialog& deviceDialog() const { return *deviceDialog_; }

protected:
    // Escape and the window's close button act as Cancel.
    void reject() override;

private:
    QToolButton* addToolButton(QStyle::StandardPixmap icon, const QString& hint,
                               void (DeviceEditorWindow::*action)());
    void moveUp();
    void moveDown();
    void addDevice();
    void addGap();
    void deleteDevice();
    void editDevice();
    void deviceAccepted();
    void cancelEditor();
    void acceptEditor();
    void selectionMoved();
    void showGrid();

    DeviceEditor editor_;
    QTableWidget* table_ = nullptr;
    int deviceRowHeight_ = DeviceGrid::kDeviceRowHeight; // as the font needs
    QLabel* count_ = nullptr;
    QWidget* toolbar_ = nullptr;
    DeviceDialog* deviceDialog_ = nullptr;
};

} // namespace tally
