// Shows every dialog with sample data and saves a picture of each, so they
// can be looked at without running the program, and fails when a label,
// button or box shown in one is narrower than its text (a cut label).
// Usage: dialog_screenshots DIR [TRANSLATIONS-DIR]: with the folder, in the
// language of the locale.
#include "core/DeviceList.h"
#include "core/EventLog.h"
#include "core/ReleaseCheck.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "fakes/CutTexts.h"
#include "fakes/FakeBrowserOpener.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeMachineAddresses.h"
#include "fakes/RecordingCommandRunner.h"
#include "fakes/RecordingDialogHost.h"
#include "fakes/RecordingQuietPeriod.h"
#include "fakes/RecordingUi.h"
#include "fakes/TemporaryFolder.h"
#include "history/UptimeText.h"
#include "platform/linux/LibZipSkinStore.h"
#include "platform/linux/LocalFileStore.h"
#include "platform/linux/QtPercentEncoder.h"
#include "reboot/OnDemandReboot.h"
#include "reboot/OwnMachineCheck.h"
#include "ui/AboutWindow.h"
#include "ui/DeviceDialog.h"
#include "ui/DeviceEditorWindow.h"
#include "ui/DeviceTipWindow.h"
#include "ui/EventLogWindow.h"
#include "ui/NewReleaseWindow.h"
#include "ui/QtText.h"
#include "ui/RebootDialog.h"
#include "ui/SettingsDialog.h"
#include "ui/Translations.h"
#include "ui/VersionHistoryWindow.h"
#include "ui/models/SkinCatalog.h"
#include "ui/models/VendorPages.h"

#include <cstdio>
#include <deque>
#include <filesystem>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>

namespace {

using namespace tally;

// A skin whose four preview bitmaps are simple drawn tiles.
void makeSkin(const std::filesystem::path& folder) {
    // Creates the skin folder together with any missing parents, such as the skins folder above
    // it.
    std::filesystem::create_directories(folder);
    const std::pair<const char*, QColor> bitmaps[] = {{"vPart1.bmp", QColor(40, 60, 120)},
                                                      {"vDead.bmp", QColor(220, 50, 50)},
                                                      {"vOK.bmp", QColor(60, 190, 90)},
                                                      {"vPart2.bmp", QColor(40, 60, 120)}};
    // Each of the four bitmaps is 40 by 28 pixels: a dark background with a rounded tile in its
    // own colour, antialiased so the edges blend.
    for (const auto& [name, colour] : bitmaps) {
        QImage image(40, 28, QImage::Format_RGB32);
        image.fill(QColor(20, 24, 40));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(colour);
        painter.drawRoundedRect(4, 4, 32, 20, 6, 6);
        // Ends painting before the image is written out, so the saved file holds the finished
        // drawing.
        painter.end();
        image.save(toQString((folder / name).string()), "BMP");
    }
}

// A minute of checks of a host about 20 ms away: now and then slower, an
// echo lost, or a whole check.
std::deque<LatencyHistory::Check> sampleChecks() {
    std::deque<LatencyHistory::Check> checks;
    // Builds exactly kChecksKept checks, one for each entry the history keeps.
    for (std::uint32_t i = 0; i < LatencyHistory::kChecksKept; ++i) {
        // The round trip stays between 19000 and 29800, plus 14000 when i % 9 is 4. For example,
        // at i = 4, 4 * 7919 % 13 is 8, so the value is 19000 + 7200 + 14000 = 40200.
        const std::uint32_t roundTrip = 19000 + (i * 7919 % 13) * 900 + (i % 9 == 4 ? 14000 : 0);
        // A whole check is lost at i = 17, 40, 63 and so on. Otherwise a single echo is lost at i
        // = 6, 28, 39 and so on; i = 17 falls in both series and the first test wins.
        if (i % 23 == 17)
            checks.push_back({2, {}});
        else if (i % 11 == 6)
            checks.push_back({2, {roundTrip}});
        else
            checks.push_back({2, {roundTrip, roundTrip + 1500}});
    }
    return checks;
}

// Shows each window, fails it for cut texts or a bad picture, and saves it as a PNG in one output
// folder, counting failures across all shots.
class Shooter {
public:
    explicit Shooter(QString folder) : folder_(std::move(folder)) {}

    void shoot(QWidget& window, const QString& name) {
        window.show();
        // Five passes of events and 20 ms sleeps, about 100 ms in all, let the window lay itself
        // out and paint before it is checked.
        for (int pass = 0; pass < 5; ++pass) {
            QApplication::processEvents();
            QThread::msleep(20);
        }
        // A cut label counts as a failure, but the picture is still saved so the cut can be seen.
        const QStringList cut = test::cutTexts(window);
        if (!cut.isEmpty()) {
            std::fprintf(stderr, "%s: cut %s\n", qPrintable(name), qPrintable(cut.join(u'|')));
            ++failures_;
        }
        const QImage picture = window.grab().toImage();
        const QString path = QDir(folder_).filePath(name + QStringLiteral(".png"));
        // A null picture, one under 50 pixels wide, or a failed save each counts as a failure, and
        // no path is printed.
        if (picture.isNull() || picture.width() < 50 || !picture.save(path)) {
            std::fprintf(stderr, "could not save %s\n", qPrintable(path));
            ++failures_;
            return;
        }
        // Only pictures that were saved are listed on standard output, one path per line.
        std::printf("%s\n", qPrintable(path));
    }
    int failures() const { return failures_; }

private:
    QString folder_;
    // Every cut window and every unsaved picture adds one, so a window can count twice.
    int failures_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    // QApplication is constructed before argc is checked because it takes Qt's own options out of
    // argc and argv.
    QApplication application(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: dialog_screenshots OUTPUT-FOLDER [TRANSLATIONS-FOLDER]\n");
        // Usage errors exit with 2, apart from the 1 returned when shots fail.
        return 2;
    }
    // A translations folder that has nothing for the current locale stops the run before any
    // window is shown.
    if (argc == 3 && !Translations::install({QString::fromLocal8Bit(argv[2])})) {
        std::fprintf(stderr, "no translation for this locale in %s\n", argv[2]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(output);

    test::TemporaryFolder folder;
    const std::string programFolder = folder.path().string() + "/";
    makeSkin(folder.path() / "skins" / "opus");
    // The settings file is written in the program folder before anything loads it, so the dialogs
    // start from this sample data.
    folder.write(SettingsFile::kFileName,
                 std::string(SettingsFile::kHeader) +
                     "\r\nInterval=6\r\nThreshold=2\r\nMsgDeviceFail=1\r\nEMailFail=1\r\n"
                     "EMailAddr=admin@example.com\r\nSMSuser=site-admin\r\nSMSnum=+44xxx xxxxxx\r\n"
                     "Skin=opus\r\n"
                     "Device=MAILSRV,192.0.2.20,Yes,mb<500,\\\\MAILSRV\\data,Yes,03:30(M-W-F--)\r\n"
                     "Device=WEB,192.0.2.21,Yes,%>90,\\\\WEB\\c$,No,00:00(-------)\r\n"
                     "Device= , , , , ,,\r\n"
                     "Device=PRINTER,192.0.2.30,No,None,\\\\,No,00:00(-------)\r\n"
                     "Device=NAS,192.0.2.40,Yes,mb<2048,\\\\NAS\\backup,Yes,23:00(-----S-)\r\n");

    LocalFileStore files;
    test::RecordingUi ui;
    // Lists the one skin made above, so the skin choices match what is on disk.
    ui.skins = {"opus"};
    test::FakeClock clock;
    EventLog log(clock);
    Settings settings;
    DeviceList devices;
    std::vector<std::string> calls;
    test::RecordingDialogHost host(calls);
    test::FakeBrowserOpener browser;
    QtPercentEncoder percent;
    VendorPages pages(VendorWebSite{"http://tally.example"}, browser, percent, ui, log, host);
    DialogLinks links{ui, log, host};

    // The settings file needs its listener when it is constructed, but the dialog needs the
    // settings file. This listener passes reads on only once the dialog pointer is set, and any
    // read before that is dropped.
    struct Forward : SettingsReadListener {
        SettingsDialog* dialog = nullptr;
        void settingsRead() override {
            if (dialog != nullptr)
                dialog->settingsRead();
        }
    } forward;
    SettingsFile settingsFile(programFolder, settings, devices,
                              {files, ui, ui, ui, ui, forward, log});
    SettingsDialog settingsDialog(settings, settingsFile, ui,
                                  {programFolder + "skins/", [&ui] { return ui.skins; }}, pages,
                                  links);
    // Set before load() so the dialog is told about the read that follows.
    forward.dialog = &settingsDialog;
    settingsFile.load();

    Shooter shooter(output);
    settingsDialog.openSettings();
    // Each page of the settings dialog is shot in turn and named settings-1, settings-2 and so on.
    for (int page = 0; page < settingsDialog.pages().count(); ++page) {
        settingsDialog.pages().setCurrentIndex(page);
        shooter.shoot(settingsDialog, QStringLiteral("settings-%1").arg(page + 1));
    }
    settingsDialog.hide();

    DeviceEditorWindow editor(devices, settings, settingsFile, clock, links);
    editor.openEditor();
    // Selects the grid's row 1 so the editor is shot with a device chosen, and so that editDevice
    // works on that row.
    editor.editor().grid().select(1);
    shooter.shoot(editor, QStringLiteral("device-editor"));
    editor.editor().editDevice();
    DeviceDialog& deviceDialog = editor.deviceDialog();
    // The device dialog is opened with the editor's via choices so that its pages show them.
    deviceDialog.openWithTitle(QStringLiteral("Edit Device"), editor.editor().viaChoices());
    for (int page = 0; page < deviceDialog.pages().count(); ++page) {
        deviceDialog.pages().setCurrentIndex(page);
        shooter.shoot(deviceDialog, QStringLiteral("device-dialog-%1").arg(page + 1));
    }
    deviceDialog.hide();
    editor.hide();

    test::RecordingCommandRunner runner;
    test::RecordingQuietPeriod quiet;
    test::FakeMachineAddresses machine;
    const OwnMachineCheck ownMachine(machine, {});
    // The reboot model is built on the recording runner, quiet period and machine addresses, so
    // opening the dialog from the menu runs against these test doubles.
    OnDemandReboot rebootModel(devices, programFolder, {runner, log, ui, quiet, {}, ownMachine});
    RebootDialog reboot(rebootModel);
    reboot.openFromMenu({});
    shooter.shoot(reboot, QStringLiteral("reboot"));
    reboot.hide();

    NewReleaseWindow release;
    release.showRelease(ReleaseCheck::announcement("Tally Lamp v2.30", "http://tally.example/get"));
    shooter.shoot(release, QStringLiteral("new-release"));
    release.hide();

    AboutWindow about(log, host);
    about.openAbout();
    shooter.shoot(about, QStringLiteral("about"));
    about.hide();

    VersionHistoryWindow history(log, host);
    history.openHistory();
    shooter.shoot(history, QStringLiteral("version-history"));
    history.hide();

    LibZipSkinStore skinStore;
    // Reads the same skins folder that makeSkin filled; that folder holds only vertical bitmaps,
    // matching Orientation::Vertical below.
    SkinCatalog skins(skinStore, programFolder + "skins/");
    skins.resolveForRebuild();
    DeviceTipWindow tip;
    tip.useSkin(skins, Orientation::Vertical);
    tip.showTip({"MAILSRV", "192.0.2.20", 107374182400, 32212254720}, QRect(0, 40, 36, 26),
                QPoint(400, 300), QPoint(10, 8), sampleChecks());
    shooter.shoot(tip, QStringLiteral("device-tip"));
    tip.hide();

    // With its history: uptime and the last outage under the chart.
    DeviceUptime uptime{.day = {86'400, 86'340},
                        .week = {604'800, 603'600},
                        .month = {2'592'000, 2'592'000},
                        .lastOutage = OutageRecord{"MAILSRV", "192.0.2.20", 1'796'958'720,
                                                   1'796'958'960, "time-out"}};
    DeviceTipWindow uptimeTip;
    uptimeTip.useSkin(skins, Orientation::Vertical);
    // The empty reason adds no reason row, and the two history lines go under the chart.
    uptimeTip.showTip(
        {"MAILSRV", "192.0.2.20", 107374182400, 32212254720}, QRect(0, 40, 36, 26),
        QPoint(400, 300), QPoint(10, 8), sampleChecks(), "",
        {UptimeText::line(uptime), UptimeText::lastOutageLine(uptime, 1'796'960'000, 0)});
    shooter.shoot(uptimeTip, QStringLiteral("tip-uptime"));
    uptimeTip.hide();

    // The same windows under a dark desktop theme.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(235, 235, 235));
    dark.setColor(QPalette::Button, QColor(55, 55, 58));
    dark.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    QApplication::setPalette(dark);
    // Fixes the time on the clock the log was built on before the entries are added, so the log
    // window shows a set time.
    clock.setTime(9, 41, 7);
    log.addToLog("TALLYLAMP: Started");
    log.addToLog("DEVICE FAILURE: WEB");
    log.addToLog("DEVICE ON-LINE: WEB");
    // The editor is reopened so it is shot again under the dark palette.
    editor.openEditor();
    shooter.shoot(editor, QStringLiteral("dark-device-editor"));
    editor.hide();
    EventLogWindow logWindow(log);
    shooter.shoot(logWindow, QStringLiteral("dark-event-log"));
    logWindow.hide();
    DeviceTipWindow darkTip;
    darkTip.useSkin(skins, Orientation::Vertical);
    darkTip.showTip({"MAILSRV", "192.0.2.20", 107374182400, 32212254720}, QRect(0, 40, 36, 26),
                    QPoint(400, 300), QPoint(10, 8), sampleChecks());
    shooter.shoot(darkTip, QStringLiteral("dark-device-tip"));
    // The process exits with 0 only when every shot was neither cut nor left unsaved.
    return shooter.failures() == 0 ? 0 : 1;
}
