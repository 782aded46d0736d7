/*
 * Runs the headless monitor. It sets up a toolkit application on the offscreen platform, the
 * platform services and the program's folders, then a HeadlessMonitor whose end quits the event
 * loop with its exit code. The event log is recorded to a rotating file and standard error,
 * acknowledgements and SIGTERM, SIGINT and SIGHUP are hooked up, and the monitor is started from
 * the event loop. These locals live until exec returns and are destroyed in reverse order.
 */
#include "app/HeadlessProgram.h"

#include "app/AcknowledgeRequests.h"
#include "app/EventLogRecorder.h"
#include "app/HeadlessMonitor.h"
#include "app/ProgramLocations.h"
#include "core/Settings.h"
#include "net/SignalPipe.h"
#include "platform/LineFile.h"
#include "platform/PlatformServices.h"
#include "ui/QtText.h"

#include <csignal>
#include <iostream>

#include <QGuiApplication>
#include <QTimer>

namespace tally {

namespace {

// Each log file holds up to 1 << 20 = 1,048,576 bytes, with three copies kept.
constexpr std::size_t kLogFileBytes = 1 << 20;
constexpr int kLogFileCopies = 3;

} // namespace

int HeadlessProgram::run(int argc, char** argv, const std::optional<std::string>& settingsFile) {
    // Whatever the session offers, a service shows nothing.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QString::fromLatin1(Settings::kProgramRelease));

    PlatformServices platform = makePlatformServices();
    const FileLocations folders = ProgramLocations::forExecutable(
        toStdString(QCoreApplication::applicationDirPath()) + "/", *platform.environment);
    ProgramLocations::createFolders(folders);
    HeadlessMonitor monitor(
        {.folders = folders,
         .settingsFile = settingsFile,
         .platform = platform,
         .ended =
             [](int exitCode) {
                 // Queued, so the exit is carried out inside exec even when the monitor ends
                 // before the loop has begun.
                 QMetaObject::invokeMethod(
                     qApp, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
             },
         .refused = [](const std::string& reason) { std::cerr << reason << std::endl; }});
    // Built after the monitor, so it is destroyed first and hands the log its old handler back
    // while the log still exists.
    const EventLogRecorder recorder(
        monitor.eventLog(), *platform.clock,
        makeRotatingLineFile(folders.eventLogFile(), kLogFileBytes, kLogFileCopies), &std::cerr);

    const auto acknowledgements =
        AcknowledgeRequests::startFor(monitor.session(), *platform.environment);

    // SIGHUP rereads the settings; SIGTERM and SIGINT end with exit code 0.
    const SignalPipe signals({SIGTERM, SIGINT, SIGHUP}, [&monitor](int signal) {
        if (signal == SIGHUP)
            monitor.reload();
        else
            monitor.finish();
    });
    // Started from the event loop, so that an early end reaches it.
    QTimer::singleShot(0, &application, [&monitor] { monitor.run(); });
    return QCoreApplication::exec();
}

} // namespace tally
