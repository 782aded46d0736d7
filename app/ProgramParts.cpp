/*
 * Builds the bar's dialogs and helpers around a session and the engine it owns. The reboot model,
 * vendor pages and page fetcher take the engine's reboot schedule, own-machine check and site. The
 * release check asks at an address built from the gateway's request URL. The settings dialog and
 * device editor are made on first use, and settingsReadOnce_ remembers an earlier settings read so
 * that a dialog made late still gets it. Waits go through the session, so they end when it ends.
 */
#include "app/ProgramParts.h"

#include "alerts/GatewayRequests.h"
#include "app/HistoryRecorder.h"
#include "app/MainWindow.h"
#include "app/MonitorSession.h"
#include "platform/PlatformServices.h"
#include "ui/AboutWindow.h"
#include "ui/DeviceDialog.h"
#include "ui/DeviceEditorWindow.h"
#include "ui/NewReleaseWindow.h"
#include "ui/QtUiWait.h"
#include "ui/RebootDialog.h"
#include "ui/SettingsDialog.h"
#include "ui/VersionHistoryWindow.h"
#include "ui/models/SkinCatalog.h"

namespace tally {

// Members are built in their declared order, which puts wait_ and engine_ before runner_,
// rebootModel_ and fetcher_ that use them.
ProgramParts::ProgramParts(MainWindow& main, MonitorSession& session, Services services)
    : main_(main), session_(session), services_(std::move(services)),
      wait_(QtUiWait::make([&session] { return session.ending(); })), engine_(session.engine()),
      runner_(*services_.platform.processes, *services_.platform.clock, wait_),
      rebootModel_(session.devices(), services_.folders.helperFolder,
                   {.runner = runner_,
                    .log = session.eventLog(),
                    .messages = services_.messages,
                    .quietPeriod = engine_.schedule(),
                    .processEventsOnce = &QtUiWait::processPendingEvents,
                    .ownMachine = engine_.ownMachine()}),
      vendorPages_(engine_.site(), *services_.platform.browser, *services_.platform.percent,
                   services_.messages, session.eventLog(), *this),
      fetcher_(*services_.platform.http, *services_.platform.clock, wait_),
      rebootDialog_(std::make_unique<RebootDialog>(rebootModel_, &main)),
      history_(std::make_unique<VersionHistoryWindow>(session.eventLog(), *this, &main)),
      about_(std::make_unique<AboutWindow>(session.eventLog(), *this, &main)),
      newRelease_(std::make_unique<NewReleaseWindow>(&main)) {
    const VendorWebSite& site = engine_.site();
    // Made in the body because its links reach history_ and newRelease_. The fetch, save and
    // visibility links are called later, each time the check needs them.
    releaseCheck_ = std::make_unique<ReleaseCheck>(
        session.settings(),
        ReleaseCheck::Addresses{.queryUrl = GatewayRequests::releaseQuery(
                                    engine_.gateway().requestUrl(), GatewayAddress::kProductCode),
                                .downloadPageUrl = site.downloadPageUrl(),
                                .siteName = site.siteName()},
        ReleaseCheck::Links{
            .fetch = [this](const std::string& url) { return fetcher_.fetchText(url, true); },
            .saveSettings = [&main] { main.commands().saveSettingsUnasked(); },
            .versionHistoryOpen = [this] { return history_->isVisible(); },
            .window = *newRelease_,
            .browser = *services_.platform.browser,
            .messages = services_.messages,
            .programExit = main});
    // The window keeps a pointer it does not own.
    newRelease_->setReleaseCheck(releaseCheck_.get());
}

// releaseCheck_ is declared last, so it is destroyed first. Clearing the pointer here keeps
// newRelease_ from holding it after that.
ProgramParts::~ProgramParts() {
    // The windows go before the parts they show.
    newRelease_->setReleaseCheck(nullptr);
}

SettingsDialog& ProgramParts::settingsDialog() {
    if (settingsDialog_)
        return *settingsDialog_;
    // The skin folder is left empty, and the dialog lists and finds skins through these two
    // callbacks instead.
    settingsDialog_ = std::make_unique<SettingsDialog>(
        session_.settings(), session_.settingsFile(), main_.skinCatalog(),
        SettingsDialog::SkinFolder{
            .folder = {},
            .listNames = [this] { return skinNames(); },
            .folderOf = [this](const std::string& name) { return skinFolder(name); }},
        vendorPages_,
        DialogLinks{.messages = services_.messages, .log = session_.eventLog(), .host = *this},
        &main_);
    // Wired on each creation, because the buttons belong to this dialog's model.
    connectTestButtons();
    // A history file can be chosen only when the engine has a recorder.
    if (HistoryRecorder* history = engine_.history())
        settingsDialog_->setHistoryFile(
            {.current = [history] { return history->path(); },
             .choose = [history](const std::string& path) { history->moveTo(path); }});
    // As if it had been there when the settings file was last read.
    if (settingsReadOnce_)
        settingsDialog_->settingsRead();
    return *settingsDialog_;
}

bool ProgramParts::settingsDialogVisible() const {
    return settingsDialog_ && settingsDialog_->isVisible();
}

void ProgramParts::connectTestButtons() {
    SettingsModel& model = settingsDialog_->model();
    // The dialog's model settings are read at click time, so a test uses the values being edited,
    // not the saved ones.
    model.setSendTestEMail(
        [this] { engine_.notifier().sendTestEMail(settingsDialog_->model().settings()); });
    model.setSendTestSms(
        [this] { engine_.notifier().sendTestSms(settingsDialog_->model().settings()); });
}

DeviceEditorWindow& ProgramParts::deviceEditor() {
    if (!editor_)
        editor_ = std::make_unique<DeviceEditorWindow>(
            session_.devices(), session_.settings(), session_.settingsFile(),
            *services_.platform.clock,
            DialogLinks{.messages = services_.messages, .log = session_.eventLog(), .host = *this},
            &main_);
    return *editor_;
}

bool ProgramParts::deviceEditorVisible() const {
    // The editor's own device dialog counts too, even when the editor window is hidden.
    return editor_ && (editor_->isVisible() || editor_->deviceDialog().isVisible());
}

void ProgramParts::openDeviceEditor() {
    deviceEditor().openEditor();
}

void ProgramParts::openRebootDialog() {
    // The dialog is given a way to wait until a running check cycle finishes.
    rebootDialog_->openFromMenu([this] { waitWhileChecking(); });
}

void ProgramParts::openSettings() {
    settingsDialog().openSettings();
}

void ProgramParts::openHelp() {
    vendorPages_.openHelpFile(services_.folders.dataFolder);
}

void ProgramParts::openOnlineHelp() {
    // Tells the pages whether the version history window is open.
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
    settingsReadOnce_ = true;
    if (settingsDialog_)
        settingsDialog_->settingsRead();
}

void ProgramParts::waitWhileChecking() {
    session_.waitWhileChecking();
}

void ProgramParts::rebuildBar() {
    main_.commands().loadSkin();
}

void ProgramParts::startCheckCycle() {
    // One batch at once, then the timer again, as the reload's restart does.
    session_.startCycle();
    session_.start();
}

std::vector<std::string> ProgramParts::skinNames() const {
    // The list the dialog shows is the one a click selects from.
    SkinCatalog& catalog = main_.skinCatalog();
    // The catalog is refreshed so the names are those a click on them will then look up.
    catalog.refresh();
    return catalog.names();
}

std::string ProgramParts::skinFolder(const std::string& name) const {
    // An unknown name gives an empty folder.
    return main_.skinCatalog().folderOf(name).value_or("");
}

} // namespace tally
