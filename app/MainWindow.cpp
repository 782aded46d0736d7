/*
 * Builds the main bar window and links the program's pieces to it: the monitor session, the skin
 * installer, the program commands, the secondary windows held by ProgramParts, the history export
 * and the optional journal. session_ is built with skins_, and installer_ and commands_ take
 * session_'s event log, so those members must be initialized in that order. Menu entries are short
 * lambdas that call into commands_ or parts_. The start-up sequence runs from a single-shot timer
 * started at the end of the constructor. ending_ stops later work once the session has ended or
 * the window is being destroyed.
 */
#include "app/MainWindow.h"

#include "app/HistoryExport.h"
#include "app/HistoryRecorder.h"
#include "app/Journal.h"
#include "app/ProgramParts.h"
#include "app/WindowSystem.h"
#include "platform/Clock.h"
#include "platform/PlacementStore.h"
#include "platform/PlatformServices.h"
#include "ui/AboutWindow.h"
#include "ui/DeviceDialog.h"
#include "ui/DeviceEditorWindow.h"
#include "ui/DeviceTipWindow.h"
#include "ui/EventLogWindow.h"
#include "ui/LazyStandardIconEngine.h"
#include "ui/NewReleaseWindow.h"
#include "ui/NotificationWindow.h"
#include "ui/QtUiWait.h"
#include "ui/RebootDialog.h"
#include "ui/ScreenAreas.h"
#include "ui/SettingsDialog.h"
#include "ui/VersionHistoryWindow.h"

#include <algorithm>
#include <iterator>

#include <QActionGroup>
#include <QCoreApplication>
#include <QStyle>

namespace tally {

// The session asks for its notification sender through a factory. The window built there belongs
// to this window and is kept in notification_, and its waits give up once ending() turns true.
MainWindow::MainWindow(MainWindowServices services)
    : services_(services), skins_(services.skins, services.folders.skinsFolders),
      session_({.folders = services.folders,
                .platform = services.platform,
                .files = services.files,
                .clock = services.clock,
                .settingsFile = services.settingsFile},
               {.board = *this,
                .messages = services.messages,
                .sound = services.sound,
                .skins = skins_,
                // The window shows the session's queue and sends through it.
                .notifications = [this](WindowlessNotifications& queue) -> NotificationSender& {
                    notification_ = new NotificationWindow(
                        queue, QtUiWait::make([this] { return ending(); }), this);
                    return *notification_;
                },
                .holdsCycle = [this] { return cycleBlockingWindowVisible(); },
                .installWaitingSkins = [this] { installer_.installSkins(); },
                .reloadReset = nullptr}),
      installer_(
          {.store = services.skins, .messages = services.messages, .log = session_.eventLog()},
          services.folders.userSkinsFolder,
          [this](auto work, auto done) { unpackSkins(std::move(work), std::move(done)); },
          [this] { skins_.refresh(); },
          makeFolderChanges(services.folders.userSkinsFolder, services.clock)),
      commands_(ProgramCommands::Links{.settingsFile = session_.settingsFile(),
                                       .skins = skins_,
                                       .log = session_.eventLog(),
                                       .sound = services.sound,
                                       .messages = services.messages,
                                       .programExit = *this,
                                       .window = *this}) {
    // The title is the program's release text.
    setWindowTitle(QString::fromLatin1(Settings::kProgramRelease));
    startupTimer_.setSingleShot(true);
    // The start-up sequence waits kStartupDelayMs, so the menu and windows built below exist
    // before it runs.
    startupTimer_.setInterval(kStartupDelayMs);
    connect(&startupTimer_, &QTimer::timeout, this, [this] { commands_.startupSequence(); });
    connect(&session_, &MonitorSession::settingsWereRead, this, &MainWindow::settingsRead);
    // A reloaded file may bring other devices, skins or orientation.
    connect(&session_, &MonitorSession::reloaded, this, [this] { commands_.loadSkin(); });
    connect(&session_, &MonitorSession::ended, this, &MainWindow::sessionEnded);
    createWindows();
    buildMenu();
    connect(this, &ToolbarWindow::menuRequested, this, [this](QPoint at) { menu_.popup(at); });
    connect(this, &ToolbarWindow::tipRequested, this, &MainWindow::showTip);
    startupTimer_.start();
}

MainWindow::~MainWindow() {
    // ending_ is set first so callbacks fired while the parts are torn down, such as
    // startCheckCycle, return at once.
    ending_ = true;
    parts_.reset();
}

void MainWindow::createWindows() {
    logWindow_ = new EventLogWindow(session_.eventLog(), this);
    tip_ = new DeviceTipWindow(this);
    parts_ = std::make_unique<ProgramParts>(*this, session_,
                                            ProgramParts::Services{.folders = services_.folders,
                                                                   .platform = services_.platform,
                                                                   .messages = services_.messages});
    // The export asks the engine's recorder for its path when it starts, so a history moved to
    // another file is the one exported.
    historyExport_ = std::make_unique<HistoryExport>(
        session_.eventLog(), [this] { return parts_->engine().history()->path(); });
    rebootDialog_ = &parts_->rebootDialog();
    versionHistory_ = &parts_->versionHistory();
    about_ = &parts_->about();
    newRelease_ = &parts_->newReleaseWindow();
    // While the tip shows free space, the bar gives up staying on top; it returns when the tip
    // closes.
    connect(tip_, &DeviceTipWindow::freeSpaceShown, this, [this] { setTopMost(false); });
    connect(tip_, &DeviceTipWindow::closed, this, [this] { setTopMost(true); });
    connect(tip_, &DeviceTipWindow::commandChosen, this, &MainWindow::runTipCommand);
    connectJournal();
}

void MainWindow::connectJournal() {
    // Without an active journal, the log's handler is left exactly as it was.
    if (services_.journal == nullptr || !services_.journal->active())
        return;
    Journal* journal = services_.journal;
    EventLog& log = session_.eventLog();
    // The existing handler is chained, so the log window still gets each line before the journal
    // does.
    EventLog::LineAdded shown = log.lineAddedHandler();
    log.setLineAddedHandler([shown, journal](const std::string& line, int priority) {
        if (shown)
            shown(line, priority);
        journal->logLine(line);
    });
}

QAction* MainWindow::addCommand(QMenu& menu, const QString& caption, QStyle::StandardPixmap icon,
                                const std::function<void()>& command) {
    QAction* entry = menu.addAction(LazyStandardIconEngine::icon(style(), icon), caption);
    connect(entry, &QAction::triggered, this, [command] { command(); });
    return entry;
}

void MainWindow::buildMenu() {
    addCommand(menu_, tr("&Reset Tally Lamp v2.11"), QStyle::SP_BrowserReload,
               [this] { commands_.reset(); });
    addCommand(menu_, tr("&Check Now"), QStyle::SP_MediaPlay, [this] { commands_.checkNow(); });
    menu_.addSeparator();
    addCommand(menu_, tr("&Edit Devices..."), QStyle::SP_FileDialogDetailedView,
               [this] { parts_->openDeviceEditor(); });
    addCommand(menu_, tr("Re&boot Devices..."), QStyle::SP_BrowserStop,
               [this] { parts_->openRebootDialog(); });
    addCommand(menu_, tr("&Print Current Device Status"), QStyle::SP_FileIcon,
               [this] { parts_->printStatus(); });
    addCommand(menu_, tr("Export H&istory..."), QStyle::SP_DialogSaveButton,
               [this] { historyExport_->ask(this); });
    menu_.addSeparator();

    QMenu* bar = menu_.addMenu(
        LazyStandardIconEngine::icon(style(), QStyle::SP_TitleBarShadeButton), tr("&SideBar"));
    // The triggered handler reads the already toggled check state, stores it in the settings and
    // then applies it.
    lockAction_ = addCommand(*bar, tr("&Lock SideBar"), QStyle::SP_DialogApplyButton, [this] {
        session_.settings().sideLock = lockAction_->isChecked();
        setLocked(session_.settings().sideLock);
    });
    lockAction_->setCheckable(true);
    bar->addSeparator();
    // The group makes the two orientations exclusive; vertical stays checked until the settings
    // are read.
    auto* radio = new QActionGroup(bar);
    horizontalAction_ = addCommand(*bar, tr("&Horizontal SideBar"), QStyle::SP_ArrowRight,
                                   [this] { chooseOrientation(Orientation::Horizontal); });
    verticalAction_ = addCommand(*bar, tr("&Vertical SideBar"), QStyle::SP_ArrowDown,
                                 [this] { chooseOrientation(Orientation::Vertical); });
    for (QAction* choice : {horizontalAction_, verticalAction_}) {
        choice->setCheckable(true);
        radio->addAction(choice);
    }
    verticalAction_->setChecked(true);

    // The triggered command does nothing; the work happens on toggled, so commands_ and parts_
    // both get the new state.
    QAction* suspend = addCommand(menu_, tr("S&uspend Alarms"), QStyle::SP_MediaVolumeMuted, [] {});
    suspend->setCheckable(true);
    connect(suspend, &QAction::toggled, this, [this](bool checked) {
        commands_.setAlarmsSuspended(checked);
        parts_->setAlarmsSuspended(checked);
    });
    addCommand(menu_, tr("Se&ttings..."), QStyle::SP_FileDialogContentsView,
               [this] { parts_->openSettings(); });
    addCommand(menu_, tr("Save Settin&gs"), QStyle::SP_DialogSaveButton,
               [this] { commands_.saveSettings(); });
    menu_.addSeparator();
    addCommand(menu_, tr("View &Log..."), QStyle::SP_FileDialogInfoView, [this] {
        commands_.openWindow("LOG: Window Active", [this] { logWindow_->showCentred(); });
    });
    addCommand(menu_, tr("&Help..."), QStyle::SP_DialogHelpButton, [this] { parts_->openHelp(); });
    addCommand(menu_, tr("&On-Line Help..."), QStyle::SP_DriveNetIcon,
               [this] { parts_->openOnlineHelp(); });
    addCommand(menu_, tr("&About..."), QStyle::SP_MessageBoxInformation,
               [this] { parts_->openAbout(); });
    addCommand(menu_, tr("&Version History..."), QStyle::SP_FileDialogListView,
               [this] { parts_->openVersionHistory(); });
    menu_.addSeparator();
    addCommand(menu_, tr("E&xit"), QStyle::SP_DialogCloseButton,
               [this] { commands_.exitProgram(); });
}

// Searches the top-level entries and one submenu level only; "Lock SideBar" finds "&Lock SideBar";
// nullptr when nothing matches.
QAction* MainWindow::action(const QString& caption) const {
    // The captions are compared without their mnemonic marks.
    const auto named = [&caption](const QAction* entry) {
        return QString(entry->text()).remove(u'&') == caption;
    };
    for (QAction* entry : menu_.actions()) {
        if (named(entry))
            return entry;
        if (entry->menu() != nullptr)
            for (QAction* inner : entry->menu()->actions())
                if (named(inner))
                    return inner;
    }
    return nullptr;
}

void MainWindow::chooseOrientation(Orientation orientation) {
    // The orientation is stored before the skin is reloaded, so the reload sees the new direction.
    session_.settings().orientation = orientation;
    commands_.loadSkin();
}

void MainWindow::startCheckCycle() {
    if (ending_)
        return;
    // A bar just built or shown is painted now, before the first batch's
    // pings go out, rather than between that batch and the next.
    QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
    session_.startCycle();
}

void MainWindow::installWaitingSkins() {
    installer_.installSkins();
}

void MainWindow::unpackSkins(SkinInstaller::Work work, SkinInstaller::Done done) {
    // The work fills the shared outcomes, and the finishing callback moves them out to done.
    auto outcomes = std::make_shared<SkinInstaller::Outcomes>();
    skinJob_.run([work = std::move(work), outcomes] { *outcomes = work(); },
                 [done = std::move(done), outcomes] { done(std::move(*outcomes)); });
}

const std::vector<QWidget*>& MainWindow::programWindows() const {
    DeviceEditorWindow& editor = parts_->deviceEditor();
    // The list is rebuilt on each call into the windows_ member, so the returned reference holds
    // the windows as they stand at that call.
    windows_ = {&editor,
                &editor.deviceDialog(),
                &parts_->settingsDialog(),
                rebootDialog_,
                versionHistory_,
                logWindow_,
                about_,
                tip_,
                notification_,
                newRelease_};
    return windows_;
}

void MainWindow::reloadSettings() {
    // Before the first read the start-up sequence reads the file anyway.
    if (!ending_ && !startupTimer_.isActive())
        session_.requestReload();
}

bool MainWindow::cycleBlockingWindowVisible() const {
    const QWidget* blocking[] = {rebootDialog_, logWindow_, about_};
    // Before createWindows has made parts_, no window can hold the cycle.
    return parts_ != nullptr &&
           (parts_->deviceEditorVisible() || parts_->settingsDialogVisible() ||
            std::any_of(std::begin(blocking), std::end(blocking),
                        [](const QWidget* window) { return window->isVisible(); }));
}

void MainWindow::endProgram(int exitCode) {
    session_.endProgram(exitCode);
}

void MainWindow::sessionEnded(int exitCode) {
    // A second end is ignored: the placement is saved and programEnded emitted only once.
    if (ending_)
        return;
    ending_ = true;
    // Stopping the timer keeps a start-up sequence from running after the end.
    startupTimer_.stop();
    storePlacement();
    Q_EMIT programEnded(exitCode);
}

void MainWindow::settingsRead() {
    const Settings& settings = session_.settings();
    setLocked(settings.sideLock);
    // The menu's lock check and orientation choice are matched to the settings just read.
    lockAction_->setChecked(settings.sideLock);
    (settings.orientation == Orientation::Horizontal ? horizontalAction_ : verticalAction_)
        ->setChecked(true);
    parts_->settingsRead();
}

void MainWindow::setTileState(int device, TileState state) {
    const TileState before = tileState(device);
    ToolbarWindow::setTileState(device, state);
    // The journal notes a tile only when its state really changed and the bar took the new state;
    // a repeated or refused state writes nothing.
    if (services_.journal != nullptr && before != state && tileState(device) == state)
        services_.journal->tileChanged(device, state);
}

void MainWindow::buildBar() {
    // The states are taken before the rebuild so the journal can compare against them afterwards.
    std::vector<TileState> before;
    for (int device = 0; device < tileCount(); ++device)
        before.push_back(tileState(device));
    build(session_.devices(), session_.settings().orientation, skins_);
    tip_->useSkin(skins_, session_.settings().orientation);
    if (services_.journal == nullptr)
        return;
    // A rebuild starts every tile afresh: note those that now show otherwise.
    for (int device = 0; device < tileCount(); ++device) {
        const auto index = static_cast<std::size_t>(device);
        // Tiles beyond the old count are always noted, since they had no state before.
        if (index >= before.size() || before[index] != tileState(device))
            services_.journal->tileChanged(device, tileState(device));
    }
}

void MainWindow::showTip(int device, QRect tileInBar, QPoint barTopLeft, QPoint pointer) {
    // The tile's device is the entry of the same index; its history is kept
    // under its host text.
    const auto index = static_cast<std::size_t>(device);
    const DeviceList& devices = session_.devices();
    // A tile index past the device list gives an empty host and name.
    const std::string host = index < devices.size() ? devices.at(index).host() : std::string();
    const std::string name = index < devices.size() ? devices.at(index).name() : std::string();
    const HistoryRecorder* history = parts_->engine().history();
    const QuietTip quiet(QuietTip::factsOf(name, parts_->dispatcher().quietDevices(),
                                           session_.alertState(), session_.settings(),
                                           engineNow()));
    tip_->showTip(
        diskFigures(device), tileInBar, barTopLeft, pointer,
        parts_->cycle().history().checksOf(host), parts_->cycle().history().failureReasonOf(host),
        history != nullptr ? history->tipLines(name, host) : std::vector<std::string>{}, quiet);
}

void MainWindow::runTipCommand(const std::string& device, const QuietTip::Command& command) {
    // Any command other than Acknowledge sets maintenance until the end of its chosen period.
    if (command.kind == QuietTip::Command::Kind::Acknowledge)
        session_.acknowledge(device);
    else
        session_.setMaintenanceUntil(device, MaintenanceChoice::endOf(command.period, engineNow()));
}

LocalTime MainWindow::engineNow() const {
    return services_.platform.clock->localNow();
}

void MainWindow::showEvent(QShowEvent* event) {
    ToolbarWindow::showEvent(event);
    // Placement is restored only on the first show; later shows keep the window where it is.
    if (firstShown_)
        return;
    firstShown_ = true;
    if (const auto placement = services_.placement.load()) {
        // The screen it was on may be gone.
        const PixelRect placed = ScreenPlacement::restored(
            {placement->left, placement->top, width(), height()}, currentScreenAreas());
        move(placed.left, placed.top);
    }
    // The commands' started step and the parts' started step run only after the window has been
    // placed.
    commands_.started();
    WindowSystem::noteIfPlacedByCompositor(session_.eventLog());
    parts_->started();
}

void MainWindow::storePlacement() {
    // The position and whether the window is visible are saved for the next start.
    services_.placement.save({x(), y(), isVisible()});
}

} // namespace tally
