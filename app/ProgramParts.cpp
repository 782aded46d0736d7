#include "app/ProgramParts.h"

#include "alerts/GatewayRequests.h"
#include "app/MainWindow.h"
#include "app/MetricsServer.h"
#include "core/MessageBoxes.h"
#include "metrics/MetricsAddress.h"
#include "metrics/MonitorMetrics.h"
#include "platform/PlatformServices.h"
#include "support/TextFields.h"
#include "ui/AboutWindow.h"
#include "ui/DeviceEditorWindow.h"
#include "ui/NewReleaseWindow.h"
#include "ui/NotificationWindow.h"
#include "ui/QtUiWait.h"
#include "ui/QueuedCompletion.h"
#include "ui/RebootDialog.h"
#include "ui/SettingsDialog.h"
#include "ui/VersionHistoryWindow.h"
#include "ui/models/SkinCatalog.h"

#include <iostream>

namespace tally {

ProgramParts::ProgramParts(MainWindow& main, Services services)
    : main_(main), services_(std::move(services)),
      gateway_(GatewayAddress::fromEnvironment(*services_.platform.environment)),
      wait_(QtUiWait::make([&main] { return main.ending(); })),
      diskCheck_(main.devices(), main, main.alertState(), *services_.platform.diskSurvey),
      cycle_({.devices = main.devices(),
              .settings = main.settings(),
              .alerts = main.alertState(),
              .board = main,
              .checkTimer = main,
              .host = *this,
              .diskCheck = diskCheck_},
             services_.platform.icmp, std::make_shared<QueuedCompletion>(),
             {.tcp = services_.platform.tcpProbe, .http = services_.platform.httpProbe}),
      notificationWindow_(std::make_unique<NotificationWindow>(*services_.platform.http,
                                                               main.eventLog(), wait_, &main)),
      notifier_({.settings = main.settings(),
                 .devices = main.devices(),
                 .alerts = notifierView_,
                 .lastFreeSpace = [this](std::size_t device) { return lastFreeSpace(device); }},
                *notificationWindow_, gateway_.requestUrl()),
      report_({.devices = main.devices(),
               .tiles = main,
               .state = main.alertState(),
               .failedList = [this] { return dispatcher_.failedListForReports(); },
               .clock = *services_.platform.clock,
               .log = main.eventLog(),
               .printer = *services_.platform.reportPrinter,
               .waitWhileChecking = [&main] { main.waitWhileChecking(); },
               .processEvents = &QtUiWait::processPendingEvents}),
      schedule_({.devices = main.devices(),
                 .settings = main.settings(),
                 .clock = *services_.platform.clock,
                 .programs = *services_.platform.programs,
                 .log = main.eventLog(),
                 .quietTimer = *this,
                 .printer = report_,
                 .notifier = *this,
                 .processEvents = &QtUiWait::processPendingEvents}),
      dispatcher_(main.alertState(), main.settings(),
                  {.tiles = main,
                   .checkTimer = main,
                   .log = main.eventLog(),
                   .sound = services_.sound,
                   .programs = *services_.platform.programs,
                   .printer = report_,
                   .notifier = *this,
                   .boxes = services_.messages,
                   .reboots = schedule_}),
      runner_(*services_.platform.processes, *services_.platform.clock, wait_),
      rebootModel_(main.devices(), services_.folders.helperFolder,
                   {.runner = runner_,
                    .log = main.eventLog(),
                    .messages = services_.messages,
                    .quietPeriod = schedule_,
                    .processEventsOnce = &QtUiWait::processPendingEvents}),
      vendorPages_(site_, *services_.platform.browser, services_.messages, main.eventLog(), *this),
      fetcher_(*services_.platform.http, *services_.platform.clock, wait_),
      editor_(std::make_unique<DeviceEditorWindow>(
          main.devices(), main.settingsFile(),
          DialogLinks{.messages = services_.messages, .log = main.eventLog(), .host = *this},
          &main)),
      settingsDialog_(std::make_unique<SettingsDialog>(
          main.settings(), main.settingsFile(), main.skinCatalog(),
          SettingsDialog::SkinFolder{
              .folder = {},
              .listNames = [this] { return skinNames(); },
              .folderOf = [this](const std::string& name) { return skinFolder(name); }},
          vendorPages_,
          DialogLinks{.messages = services_.messages, .log = main.eventLog(), .host = *this},
          &main)),
      rebootDialog_(std::make_unique<RebootDialog>(rebootModel_, &main)),
      history_(std::make_unique<VersionHistoryWindow>(main.eventLog(), *this, &main)),
      about_(std::make_unique<AboutWindow>(main.eventLog(), *this, &main)),
      newRelease_(std::make_unique<NewReleaseWindow>(&main)),
      cycleTiming_(*services_.platform.clock) {
    quietTimer_.setSingleShot(true);
    QObject::connect(&quietTimer_, &QTimer::timeout, &quietTimer_,
                     [this] { schedule_.endQuietPeriod(); });
    report_.setOutputFolder(services_.folders.settingsFolder);
    report_.setSiteName(site_.siteName());
    schedule_.setProgramFolder(services_.folders.helperFolder);
    releaseCheck_ = std::make_unique<ReleaseCheck>(
        main.settings(),
        ReleaseCheck::Addresses{.queryUrl = GatewayRequests::releaseQuery(
                                    gateway_.requestUrl(), GatewayAddress::kProductCode),
                                .downloadPageUrl = site_.downloadPageUrl(),
                                .siteName = site_.siteName()},
        ReleaseCheck::Links{
            .fetch = [this](const std::string& url) { return fetcher_.fetchText(url, true); },
            .saveSettings = [&main] { main.commands().saveSettingsUnasked(); },
            .versionHistoryOpen = [this] { return history_->isVisible(); },
            .window = *newRelease_,
            .browser = *services_.platform.browser,
            .messages = services_.messages,
            .programExit = main});
    newRelease_->setReleaseCheck(releaseCheck_.get());
    connectTestButtons();
    serveMetrics();
}

ProgramParts::~ProgramParts() {
    quietTimer_.stop();
    cycle_.shutDown();
    // The windows go before the parts they show.
    newRelease_->setReleaseCheck(nullptr);
}

void ProgramParts::connectTestButtons() {
    SettingsModel& model = settingsDialog_->model();
    model.setSendTestEMail(
        [this] { notifier_.sendTestEMail(settingsDialog_->model().settings()); });
    model.setSendTestSms([this] { notifier_.sendTestSms(settingsDialog_->model().settings()); });
}

void ProgramParts::openDeviceEditor() {
    editor_->openEditor();
}

void ProgramParts::openRebootDialog() {
    rebootDialog_->openFromMenu([this] { waitWhileChecking(); });
}

void ProgramParts::openSettings() {
    settingsDialog_->openSettings();
}

void ProgramParts::openHelp() {
    vendorPages_.openHelpFile(services_.folders.dataFolder);
}

void ProgramParts::openOnlineHelp() {
    vendorPages_.openOnlineHelp(history_->isVisible());
}

void ProgramParts::openAbout() {
    about_->openAbout();
}

void ProgramParts::openVersionHistory() {
    history_->openHistory();
}

void ProgramParts::started() {
    newRelease_->startReleaseCheck();
}

void ProgramParts::settingsRead() {
    settingsDialog_->settingsRead();
}

void ProgramParts::installWaitingSkins() {
    main_.installWaitingSkins();
}

bool ProgramParts::isBlockingDialogVisible() const {
    return main_.cycleBlockingWindowVisible();
}

void ProgramParts::processPendingEventsOnce() {
    QtUiWait::processPendingEvents();
}

void ProgramParts::checksComplete() {
    cycleTiming_.completed();
    dispatcher_.handleChecksComplete();
}

void ProgramParts::pingingNotAllowed(const std::string& message) {
    services_.messages.error(message);
}

void ProgramParts::waitWhileChecking() {
    main_.waitWhileChecking();
}

void ProgramParts::rebuildBar() {
    main_.commands().loadSkin();
}

void ProgramParts::startCheckCycle() {
    main_.startCheckCycle();
    main_.start();
}

void ProgramParts::sendStatusEmail() {
    refreshNotifierView();
    notifier_.sendStatusEmail();
}

void ProgramParts::sendStatusSms() {
    refreshNotifierView();
    notifier_.sendStatusSms();
}

void ProgramParts::refreshNotifierView() {
    notifierView_ = main_.alertState();
    notifierView_.failedNow = dispatcher_.failedListForReports();
}

std::string ProgramParts::lastFreeSpace(std::size_t device) const {
    const std::string free = extractField(main_.tipData(static_cast<int>(device)), 3, ",", true);
    return free.empty() ? "0" : free;
}

// Off unless the environment or the user's metrics file names an address.
// What goes wrong is said on standard error; the program runs on without it.
void ProgramParts::serveMetrics() {
    const Environment& environment = *services_.platform.environment;
    const auto configHome = FileLocations::configHome(environment.variable("XDG_CONFIG_HOME"),
                                                      environment.variable("HOME"));
    std::string path;
    std::string fileText;
    if (configHome) {
        path = *configHome + MetricsAddress::kUserFile;
        const FileReadResult file = services_.platform.files->readFile(path);
        if (file.status == FileReadResult::Status::Ok)
            fileText = file.content;
    }
    std::string error;
    const auto address = MetricsAddress::chosen(environment, path, fileText, error);
    if (!address) {
        if (!error.empty())
            std::cerr << "tallylamp: metrics are off: " << error << std::endl;
        return;
    }
    auto server = std::make_unique<MetricsServer>([this] { return metricsText(); });
    if (!server->listen(*address, error)) {
        std::cerr << "tallylamp: metrics are off: " << error << std::endl;
        return;
    }
    metrics_ = std::move(server);
    std::cerr << "tallylamp: metrics at http://"
              << MetricsAddress{address->host, metrics_->port()}.text() << MetricsServer::kPath
              << std::endl;
}

std::string ProgramParts::metricsText() const {
    return MonitorMetrics::text(MonitorMetrics::devicesOf(main_.devices(), main_, cycle_.history()),
                                cycleTiming_, dispatcher_.raisedAlerts());
}

std::vector<std::string> ProgramParts::skinNames() const {
    // The list the dialog shows is the one a click selects from.
    SkinCatalog& catalog = main_.skinCatalog();
    catalog.refresh();
    return catalog.names();
}

std::string ProgramParts::skinFolder(const std::string& name) const {
    return main_.skinCatalog().folderOf(name).value_or("");
}

} // namespace tally
