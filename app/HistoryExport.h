#pragma once

#include "ui/BackgroundJob.h"

#include <functional>
#include <string>

#include <QCoreApplication>

class QDate;
class QWidget;

namespace tally {

class EventLog;

// "Export History...": asks for the first and last day and a file, then
// writes the checks of those days as CSV on a thread of its own; the event
// log says where it went or why it did not.
class HistoryExport {
    Q_DECLARE_TR_FUNCTIONS(HistoryExport)

public:
    // historyFile: the file the history is kept in when the export starts.
    HistoryExport(EventLog& log, std::function<std::string()> historyFile)
        : log_(log), historyFile_(std::move(historyFile)) {}

    void ask(QWidget* parent);
    // The export itself, off the interface thread; the line for the log.
    static std::string write(const std::string& historyFile, const QDate& from, const QDate& to,
                             const std::string& csvFile);

private:
    EventLog& log_;
    std::function<std::string()> historyFile_;
    BackgroundJob job_;
};

} // namespace tally
