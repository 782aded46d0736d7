/*
 * Factories that make each start-up window with the given owner as its Qt parent. Most return a
 * PlaceholderWindow bearing the window's title; only the event log and device tip windows return
 * their real classes.
 */
#include "app/ProgramWindows.h"

#include "ui/DeviceTipWindow.h"
#include "ui/EventLogWindow.h"
#include "ui/PlaceholderWindow.h"

namespace tally {

QWidget* makeDeviceListEditor(QWidget* owner) {
    return new PlaceholderWindow(QStringLiteral("Device Editor"), owner);
}

QWidget* makeDeviceDialog(QWidget* owner) {
    return new PlaceholderWindow(QStringLiteral("Edit Device"), owner);
}

QWidget* makeSettingsDialog(QWidget* owner) {
    return new PlaceholderWindow(QStringLiteral("Settings"), owner);
}

QWidget* makeRebootDialog(QWidget* owner) {
    return new PlaceholderWindow(QStringLiteral("Reboot Devices"), owner);
}

QWidget* makeVersionHistoryWindow(QWidget* owner) {
    return new PlaceholderWindow(QStringLiteral("Version History"), owner);
}

// The only factory that needs more than an owner: the window shows the log it is given.
EventLogWindow* makeEventLogWindow(EventLog& log, QWidget* owner) {
    return new EventLogWindow(log, owner);
}

QWidget* makeAboutWindow(QWidget* owner) {
    return new PlaceholderWindow(QStringLiteral("About"), owner);
}

// Returned as its own type so callers can use it without a cast.
DeviceTipWindow* makeDeviceTipWindow(QWidget* owner) {
    return new DeviceTipWindow(owner);
}

QWidget* makeNotificationWindow(QWidget* owner) {
    return new PlaceholderWindow(QStringLiteral("Notification"), owner);
}

QWidget* makeNewReleaseWindow(QWidget* owner) {
    return new PlaceholderWindow(QStringLiteral("New Release"), owner);
}

} // namespace tally
