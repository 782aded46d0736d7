#include "app/MainWindow.h"

#include "app/ProgramWindows.h"
#include "platform/PlacementStore.h"
#include "ui/DeviceTipWindow.h"
#include "ui/EventLogWindow.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QStyle>

#include <algorithm>
#include <iterator>

namespace tally {

MainWindow::MainWindow(MainWindowServices services)
    : services_(services), log_(services.clock),
      skins_(services.skins, services.programFolder + "skins/"),
      settingsFile_(
          services.programFolder, settings_, devices_,
          SettingsFileLinks{services.files, services.messages, *this, *this, skins_, *this, log_}),
      installer_(services.skins, services.messages, services.programFolder + "skins/",
                 [] { QCoreApplication::processEvents(); }),
      commands_(ProgramCommands::Links{settingsFile_, skins_, log_, services.sound,
                                       services.messages, *this, *this}) {
    setWindowTitle(QString::fromLatin1(Settings::kProgramRelease));
    startupTimer_.setSingleShot(true);
    startupTimer_.setInterval(kStartupDelayMs);
    connect(&startupTimer_, &QTimer::timeout, this, [this] { commands_.startupSequence(); });
    checkTimer_.setInterval(kDefaultCheckMs);
    connect(&checkTimer_, &QTimer::timeout, this, &MainWindow::startCheckCycle);
    createWindows();
    buildMenu();
    connect(this, &ToolbarWindow::menuRequested, this, [this](QPoint at) { menu_.popup(at); });
    connect(this, &ToolbarWindow::tipRequested, this, &MainWindow::showTip);
    startupTimer_.start();
}

MainWindow::~MainWindow() = default;

void MainWindow::createWindows() {
    deviceListEditor_ = makeDeviceListEditor(this);
    deviceDialog_ = makeDeviceDialog(this);
    settingsDialog_ = makeSettingsDialog(this);
    rebootDialog_ = makeRebootDialog(this);
    versionHistory_ = makeVersionHistoryWindow(this);
    logWindow_ = makeEventLogWindow(log_, this);
    about_ = makeAboutWindow(this);
    tip_ = makeDeviceTipWindow(this);
    notification_ = makeNotificationWindow(this);
    newRelease_ = makeNewReleaseWindow(this);
    windows_ = {deviceListEditor_, deviceDialog_, settingsDialog_, rebootDialog_,
                versionHistory_,   logWindow_,    about_,          tip_,
                notification_,     newRelease_};
    connect(tip_, &DeviceTipWindow::freeSpaceShown, this, [this] { setTopMost(false); });
    connect(tip_, &DeviceTipWindow::closed, this, [this] { setTopMost(true); });
}

QAction* MainWindow::addCommand(QMenu& menu, const QString& caption, QStyle::StandardPixmap icon,
                                const std::function<void()>& command) {
    QAction* entry = menu.addAction(style()->standardIcon(icon), caption);
    connect(entry, &QAction::triggered, this, [command] { command(); });
    return entry;
}

void MainWindow::buildMenu() {
    addCommand(menu_, QStringLiteral("Reset Tally Lamp v2.11"), QStyle::SP_BrowserReload,
               [this] { commands_.reset(); });
    addCommand(menu_, QStringLiteral("Check Now"), QStyle::SP_MediaPlay,
               [this] { commands_.checkNow(); });
    menu_.addSeparator();
    addCommand(menu_, QStringLiteral("Edit Devices..."), QStyle::SP_FileDialogDetailedView,
               [this] { openWindow("EDIT DEVICES: Window Active", deviceListEditor_); });
    addCommand(menu_, QStringLiteral("Reboot Devices..."), QStyle::SP_BrowserStop,
               [this] { openWindow("REBOOT DEVICES: Window Active", rebootDialog_); });
    // The printed report belongs to the alert pass; until it is wired in the
    // command waits for the cycle like the others and prints nothing.
    addCommand(menu_, QStringLiteral("Print Current Device Status"), QStyle::SP_FileIcon,
               [this] { waitWhileChecking(); });
    menu_.addSeparator();

    QMenu* bar = menu_.addMenu(style()->standardIcon(QStyle::SP_TitleBarShadeButton),
                               QStringLiteral("SideBar"));
    lockAction_ =
        addCommand(*bar, QStringLiteral("Lock SideBar"), QStyle::SP_DialogApplyButton, [this] {
            settings_.sideLock = lockAction_->isChecked();
            setLocked(settings_.sideLock);
        });
    lockAction_->setCheckable(true);
    bar->addSeparator();
    auto* radio = new QActionGroup(bar);
    horizontalAction_ =
        addCommand(*bar, QStringLiteral("Horizontal SideBar"), QStyle::SP_ArrowRight,
                   [this] { chooseOrientation(Orientation::Horizontal); });
    verticalAction_ = addCommand(*bar, QStringLiteral("Vertical SideBar"), QStyle::SP_ArrowDown,
                                 [this] { chooseOrientation(Orientation::Vertical); });
    for (QAction* choice : {horizontalAction_, verticalAction_}) {
        choice->setCheckable(true);
        radio->addAction(choice);
    }
    verticalAction_->setChecked(true);

    QAction* suspend =
        addCommand(menu_, QStringLiteral("Suspend Alarms"), QStyle::SP_MediaVolumeMuted, [] {});
    suspend->setCheckable(true);
    connect(suspend, &QAction::toggled, this,
            [this](bool checked) { commands_.setAlarmsSuspended(checked); });
    addCommand(menu_, QStringLiteral("Settings..."), QStyle::SP_FileDialogContentsView,
               [this] { openWindow("SETTINGS: Window Active", settingsDialog_); });
    addCommand(menu_, QStringLiteral("Save Settings"), QStyle::SP_DialogSaveButton,
               [this] { commands_.saveSettings(); });
    menu_.addSeparator();
    addCommand(menu_, QStringLiteral("View Log..."), QStyle::SP_FileDialogInfoView, [this] {
        commands_.openWindow("LOG: Window Active", [this] { logWindow_->showCentred(); });
    });
    // The help page and the on-line help belong to the help windows; until
    // they are wired in, "Help..." logs and waits, "On-Line Help..." does nothing.
    addCommand(menu_, QStringLiteral("Help..."), QStyle::SP_DialogHelpButton,
               [this] { commands_.openWindow("HELP: Window Active", [] {}); });
    addCommand(menu_, QStringLiteral("On-Line Help..."), QStyle::SP_DriveNetIcon, [] {});
    addCommand(menu_, QStringLiteral("About..."), QStyle::SP_MessageBoxInformation,
               [this] { openWindow("ABOUT: Window Active", about_); });
    addCommand(menu_, QStringLiteral("Version History..."), QStyle::SP_FileDialogListView,
               [this] { openWindow("VERSION HISTORY: Window Active", versionHistory_); });
    menu_.addSeparator();
    addCommand(menu_, QStringLiteral("Exit"), QStyle::SP_DialogCloseButton,
               [this] { commands_.exitProgram(); });
}

QAction* MainWindow::action(const QString& caption) const {
    for (QAction* entry : menu_.actions()) {
        if (entry->text() == caption)
            return entry;
        if (entry->menu() != nullptr)
            for (QAction* inner : entry->menu()->actions())
                if (inner->text() == caption)
                    return inner;
    }
    return nullptr;
}

void MainWindow::openWindow(const char* logLine, QWidget* window) {
    commands_.openWindow(logLine, [window] {
        window->show();
        window->raise();
    });
}

void MainWindow::chooseOrientation(Orientation orientation) {
    settings_.orientation = orientation;
    commands_.LoadSkin();
}

void MainWindow::startCheckCycle() {
    if (ending_)
        return;
    installer_.InstallSkins();
    // The monitoring engine plugs in here; without it a cycle does nothing.
    if (checkCycle_)
        checkCycle_();
}

bool MainWindow::cycleBlockingWindowVisible() const {
    const QWidget* blocking[] = {deviceListEditor_, deviceDialog_, rebootDialog_,
                                 logWindow_,        about_,        settingsDialog_};
    return std::any_of(std::begin(blocking), std::end(blocking),
                       [](const QWidget* window) { return window->isVisible(); });
}

void MainWindow::waitWhileChecking() {
    QCoreApplication::processEvents();
    while (isChecking() && !ending_)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void MainWindow::start() {
    if (!ending_)
        checkTimer_.start();
}

void MainWindow::endProgram(int exitCode) {
    if (ending_)
        return;
    ending_ = true;
    startupTimer_.stop();
    checkTimer_.stop();
    storePlacement();
    Q_EMIT programEnded(exitCode);
}

void MainWindow::settingsRead() {
    setLocked(settings_.sideLock);
    lockAction_->setChecked(settings_.sideLock);
    (settings_.orientation == Orientation::Horizontal ? horizontalAction_ : verticalAction_)
        ->setChecked(true);
}

void MainWindow::buildBar() {
    build(devices_, settings_.orientation, skins_);
}

void MainWindow::showTip(int device, QRect tileInBar, QPoint barTopLeft, QPoint pointer) {
    tip_->showTip(tipData(device), tileInBar, barTopLeft, pointer);
}

void MainWindow::showEvent(QShowEvent* event) {
    ToolbarWindow::showEvent(event);
    if (firstShown_)
        return;
    firstShown_ = true;
    if (const auto placement = services_.placement.load())
        move(placement->left, placement->top);
    commands_.started();
}

void MainWindow::storePlacement() {
    services_.placement.save({x(), y(), isVisible()});
}

} // namespace tally
