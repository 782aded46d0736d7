#pragma once

#include <QWidget>

namespace tally {

class EventLog;
class EventLogWindow;
class DeviceTipWindow;

// One factory per window the program creates at start-up, in start-up order
// after the main window. Windows that are built elsewhere appear here as
// hidden placeholders of the right title; each swaps in with a one-line change.
QWidget* makeDeviceListEditor(QWidget* owner);
QWidget* makeDeviceDialog(QWidget* owner);
QWidget* makeSettingsDialog(QWidget* owner);
QWidget* makeRebootDialog(QWidget* owner);
QWidget* makeVersionHistoryWindow(QWidget* owner);
EventLogWindow* makeEventLogWindow(EventLog& log, QWidget* owner);
QWidget* makeAboutWindow(QWidget* owner);
DeviceTipWindow* makeDeviceTipWindow(QWidget* owner);
QWidget* makeNotificationWindow(QWidget* owner);
QWidget* makeNewReleaseWindow(QWidget* owner);

} // namespace tally
