#include "app/Journal.h"
#include "app/JournalMessageBoxes.h"
#include "app/MainWindow.h"
#include "app/TerminationWatcher.h"
#include "platform/PlatformServices.h"
#include "ui/QtMessageBoxes.h"
#include "ui/QtText.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(tally::Settings::kProgramRelease));
    QApplication::setQuitOnLastWindowClosed(false);

    tally::PlatformServices platform = tally::makePlatformServices();
    const auto journal = tally::Journal::fromEnvironment(*platform.environment);
    if (journal->active())
        application.installEventFilter(journal.get());
    tally::QtMessageBoxes shownBoxes;
    tally::JournalMessageBoxes messages(shownBoxes, *journal);
    const std::string programFolder =
        tally::toStdString(QCoreApplication::applicationDirPath()) + "/";
    tally::MainWindow mainWindow(tally::MainWindowServices{
        programFolder, *platform.clock, *platform.files, *platform.skins, *platform.placement,
        *platform.sound, messages, platform, journal.get()});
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
