#include "app/AcknowledgeRequests.h"
#include "app/CommandLine.h"
#include "app/CommandLineActions.h"
#include "app/EventLogRecorder.h"
#include "app/HeadlessProgram.h"
#include "app/HistoryRecorder.h"
#include "app/Journal.h"
#include "app/JournalMessageBoxes.h"
#include "app/MainWindow.h"
#include "app/ProgramLocations.h"
#include "app/WindowSystem.h"
#include "net/SignalPipe.h"
#include "platform/LineFile.h"
#include "platform/PlatformServices.h"
#include "ui/QtMessageBoxes.h"
#include "ui/QtText.h"
#include "ui/Translations.h"

#include <csignal>
#include <filesystem>
#include <iostream>
#include <system_error>

#include <QApplication>
#include <QThreadPool>

namespace {

constexpr std::size_t kLogFileBytes = 1 << 20;
constexpr int kLogFileCopies = 3;
// Qt paints large areas on its global pool's threads; an idle bar keeps none.
constexpr int kPooledThreadIdleMs = 2'000;

std::string executablePath() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

// The toolbar on the desktop.
int runBar(int argc, char** argv, const tally::CommandLine& command) {
    QApplication application(argc, argv);
    QThreadPool::globalInstance()->setExpiryTimeout(kPooledThreadIdleMs);
    tally::Translations::install();
    QApplication::setApplicationName(QString::fromLatin1(tally::Settings::kProgramRelease));
    QApplication::setQuitOnLastWindowClosed(false);

    tally::PlatformServices platform = tally::makePlatformServices();
    const auto journal = tally::Journal::fromEnvironment(*platform.environment);
    if (journal->active())
        application.installEventFilter(journal.get());
    tally::QtMessageBoxes shownBoxes;
    tally::JournalMessageBoxes messages(shownBoxes, *journal);
    const tally::FileLocations folders = tally::ProgramLocations::forExecutable(
        tally::toStdString(QCoreApplication::applicationDirPath()) + "/", *platform.environment);
    tally::ProgramLocations::createFolders(folders);
    tally::MainWindow mainWindow(tally::MainWindowServices{.folders = folders,
                                                           .clock = *platform.clock,
                                                           .files = *platform.files,
                                                           .skins = *platform.skins,
                                                           .placement = *platform.placement,
                                                           .sound = *platform.sound,
                                                           .messages = messages,
                                                           .platform = platform,
                                                           .journal = journal.get(),
                                                           .settingsFile = command.settingsFile});
    const tally::EventLogRecorder recorder(
        mainWindow.eventLog(), *platform.clock,
        tally::makeRotatingLineFile(folders.eventLogFile(), kLogFileBytes, kLogFileCopies),
        nullptr);
    const auto acknowledgements =
        tally::AcknowledgeRequests::startFor(mainWindow.session(), *platform.environment);
    QObject::connect(&mainWindow, &tally::MainWindow::programEnded, &application,
                     &QCoreApplication::exit, Qt::QueuedConnection);

    // A logout or SIGTERM ends the program the way "Exit" does; a hang-up
    // reads the settings file again, as the service does.
    const tally::SignalPipe signals({SIGTERM, SIGINT, SIGHUP}, [&mainWindow](int signal) {
        if (signal == SIGHUP)
            mainWindow.reloadSettings();
        else
            mainWindow.endSession();
    });
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &mainWindow,
                     [&mainWindow](QSessionManager&) { mainWindow.endSession(); });

    mainWindow.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    // A reader of standard error that goes away (a closed session, a log
    // pipe) must not end the monitor: the failed write is handled instead.
    tally::SignalPipe::ignoreBrokenPipes();
    // The command line is answered before any application object exists:
    // none of its actions needs a display.
    const tally::CommandLine command =
        tally::CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    {
        const auto environment = tally::makeEnvironment();
        if (const auto exitCode = tally::CommandLineActions::run(
                command, executablePath(), *environment, std::cout, std::cerr))
            return *exitCode;
        if (command.historyFile)
            tally::HistoryRecorder::chooseFile(*command.historyFile);
        if (command.action == tally::CommandLine::Action::Headless)
            return tally::HeadlessProgram::run(argc, argv, command.settingsFile);
        if (const auto missing = tally::CommandLineActions::missingDisplay(command, *environment)) {
            std::cerr << *missing << std::endl;
            return 1;
        }
        tally::WindowSystem::chooseBeforeStart(*environment);
    }

    // The bar: the platform it runs on is settled here, before the application object.
    return runBar(argc, argv, command);
}
