#include "app/AutostartCommand.h"
#include "app/Journal.h"
#include "app/JournalMessageBoxes.h"
#include "app/MainWindow.h"
#include "app/ProgramLocations.h"
#include "app/TerminationWatcher.h"
#include "app/WindowSystem.h"
#include "platform/PlatformServices.h"
#include "ui/QtMessageBoxes.h"
#include "ui/QtText.h"
#include "ui/Translations.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include <QApplication>

namespace {

std::string executablePath() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

} // namespace

int main(int argc, char** argv) {
    // "--autostart on|off" needs no display: carried out before Qt starts.
    {
        const auto environment = tally::makeEnvironment();
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        if (const auto exitCode = tally::AutostartCommand::run(arguments, executablePath(),
                                                               *environment, std::cout, std::cerr))
            return *exitCode;
        tally::WindowSystem::chooseBeforeStart(*environment);
    }

    QApplication application(argc, argv);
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
                                                           .journal = journal.get()});
    QObject::connect(&mainWindow, &tally::MainWindow::programEnded, &application,
                     &QCoreApplication::exit, Qt::QueuedConnection);

    // A logout or SIGTERM ends the program the way "Exit" does.
    tally::TerminationWatcher termination;
    QObject::connect(&termination, &tally::TerminationWatcher::terminationRequested, &mainWindow,
                     &tally::MainWindow::endSession);
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &mainWindow,
                     [&mainWindow](QSessionManager&) { mainWindow.endSession(); });

    mainWindow.show();
    return QApplication::exec();
}
