#include "app/ProgramParts.h"

#include "alerts/GatewayRequests.h"
#include "app/MainWindow.h"
#include "app/MetricsServer.h"
#include "core/MessageBoxes.h"
#include "metrics/MetricsAddress.h"
#include "metrics/MonitorMetrics.h"
#include "platform/PlatformServices.h"
#include "support/NatTextHandler.h"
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
      cycle_({main.devices(), main.settings(), main.alertState(), main, main, *this, diskCheck_},
             services_.platform.icmp, std::make_shared<QueuedCompletion>()),
      notificationWindow_(std::make_unique<NotificationWindow>(*services_.platform.http,
                                                               main.eventLog(), wait_, &main)),
      notifier_({main.settings(), main.devices(), notifierView_,
                 [this](std::size_t device) { return lastFreeSpace(device); }},
                *notificationWindow_, gateway_.requestUrl()),
      report_({main.devices(), main, main.alertState(),
               [this] { return dispatcher_.failedListForReports(); }, *services_.platform.clock,
               main.eventLog(), *services_.platform.reportPrinter,
               [&main] { main.waitWhileChecking(); }, &QtUiWait::processPendingEvents}),
      schedule_({main.devices(), main.settings(), *services_.platform.clock,
                 *services_.platform.programs, main.eventLog(), *this, report_, *this,
                 &QtUiWait::processPendingEvents}),
      dispatcher_(main.alertState(), main.settings(),
                  {main, main, main.eventLog(), services_.sound, *services_.platform.programs,
                   report_, *this, services_.messages, schedule_}),
      runner_(*services_.platform.processes, *services_.platform.clock, wait_),
      rebootModel_(
          main.devices(), services_.folders.helperFolder,
          {runner_, main.eventLog(), services_.messages, schedule_, &QtUiWait::processPendingEvents}),
      vendorPages_(site_, *services_.platform.browser, services_.messages, main.eventLog(), *this),
      fetcher_(*services_.platform.http, *services_.platform.clock, wait_),
      editor_(std::make_unique<DeviceEditorWindow>(
          main.devices(), main.settingsFile(),
          DialogLinks{services_.messages, main.eventLog(), *this}, &main)),
      settingsDialog_(std::make_unique<SettingsDialog>(
          main.settings(), main.settingsFile(), main.skinCatalog(),
          SettingsDialog::SkinFolder{{},
                                     [this] { return skinNames(); },
                                     [this](const std::string& name) { return skinFolder(name); }},
          vendorPages_, DialogLinks{services_.messages, main.eventLog(), *this}, &main)),
      rebootDialog_(std::make_unique<RebootDialog>(rebootModel_, &main)),
      history_(std::make_unique<VersionHistoryWindow>(main.eventLog(), *this, &main)),
      about_(std::make_unique<AboutWindow>(main.eventLog(), *this, &main)),
      newRelease_(std::make_unique<NewReleaseWindow>(&main)),
      cycleTiming_(*services_.platform.clock) {
    quietTimer_.setSingleShot(true);
    QObject::connect(&quietTimer_, &QTimer::timeout, &quietTimer_,
                     [this] { schedule_.Timer3Timer(); });
    report_.setOutputFolder(services_.folders.settingsFolder);
    report_.setSiteName(site_.siteName());
    schedule_.setProgramFolder(services_.folders.helperFolder);
    releaseCheck_ = std::make_unique<ReleaseCheck>(
        main.settings(),
        ReleaseCheck::Addresses{
            GatewayRequests::releaseQuery(gateway_.requestUrl(), GatewayAddress::kProductCode),
            site_.downloadPageUrl(), site_.siteName()},
        ReleaseCheck::Links{
            [this](const std::string& url) { return fetcher_.FetchText(url, true); },
            [&main] { main.commands().saveSettingsUnasked(); },
            [this] { return history_->isVisible(); }, *newRelease_, *services_.platform.browser,
            services_.messages, main});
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
    model.setSendTestSms([this] { notifier_.sendTestSMS(settingsDialog_->model().settings()); });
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
    dispatcher_.checkscomplete();
}

void ProgramParts::pingingNotAllowed(const std::string& message) {
    services_.messages.error(message);
}

void ProgramParts::waitWhileChecking() {
    main_.waitWhileChecking();
}

void ProgramParts::rebuildBar() {
    main_.commands().LoadSkin();
}

void ProgramParts::startCheckCycle() {
    main_.startCheckCycle();
    main_.start();
}

void ProgramParts::EMailStatus() {
    refreshNotifierView();
    notifier_.EMailStatus();
}

void ProgramParts::SMStatus() {
    refreshNotifierView();
    notifier_.SMStatus();
}

void ProgramParts::refreshNotifierView() {
    notifierView_ = main_.alertState();
    notifierView_.failedNow = dispatcher_.failedListForReports();
}

std::string ProgramParts::lastFreeSpace(std::size_t device) const {
    const std::string free =
        NatTextHandler::ExtractField(main_.tipData(static_cast<int>(device)), 3, ",", true);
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
