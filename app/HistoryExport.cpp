/*
 * Carries out the "Export History..." command: a modal dialog picks two days, a save dialog picks
 * the CSV file, and the export runs as a background job whose result line goes to the event log.
 * The export reuses the history report with the Checks kind. It writes into the CSV stream instead
 * of standard output and opens a read-only SQLite store inside the job. Every outcome, including
 * an unwritable file or a report error, ends as one "HISTORY:" line rather than an exception.
 */
#include "app/HistoryExport.h"

#include "core/EventLog.h"
#include "history/HistoryCommand.h"
#include "platform/linux/LocalUtcOffsets.h"
#include "platform/linux/SqliteHistoryStore.h"
#include "ui/QtText.h"

#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>

namespace tally {

namespace {

// Days reach the report as ISO yyyy-MM-dd text, the form its since and until fields take here.
std::string isoDate(const QDate& date) {
    return toStdString(date.toString(Qt::ISODate));
}

} // namespace

void HistoryExport::ask(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(tr("Export History"));
    // The dialog opens on the last 30 days, ending today.
    auto* from = new QDateEdit(QDate::currentDate().addDays(-30), &dialog);
    auto* to = new QDateEdit(QDate::currentDate(), &dialog);
    for (QDateEdit* edit : {from, to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* form = new QFormLayout(&dialog);
    form->addRow(tr("&From:"), from);
    form->addRow(tr("&To:"), to);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Cancel leaves before any file is asked for, so nothing is written.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The suggested name carries both days in the order the fields hold them, even when From is
    // later than To.
    const QString csvFile = QFileDialog::getSaveFileName(
        parent, tr("Export History"),
        QStringLiteral("history-%1-%2.csv")
            .arg(from->date().toString(Qt::ISODate), to->date().toString(Qt::ISODate)),
        tr("CSV files (*.csv)"));
    if (csvFile.isEmpty())
        return;
    // The work and the finishing callback share this string, so the work can leave its result line
    // for the callback to log.
    auto line = std::make_shared<std::string>();
    // Everything the work needs is copied in: the dialog and its date edits are destroyed when ask
    // returns, and the history file is taken as it stands when the export starts.
    job_.run([line, historyFile = historyFile_(), first = from->date(), last = to->date(),
              file = toStdString(csvFile)] { *line = write(historyFile, first, last, file); },
             [this, line] { log_.addToLog(*line); });
}

std::string HistoryExport::write(const std::string& historyFile, const QDate& from, const QDate& to,
                                 const std::string& csvFile) {
    // Truncation replaces an existing file; binary mode keeps the report's line endings unchanged.
    std::ofstream out(csvFile, std::ios::binary | std::ios::trunc);
    if (!out)
        return "HISTORY: export failed, " + csvFile + " cannot be written";
    std::ostringstream errors;
    const LocalUtcOffsets zone;
    // min and max order the range, so a From after To still exports the days between them instead
    // of nothing.
    const int exitCode = HistoryCommand::run(
        {.kind = HistoryRequest::Kind::Checks,
         .since = isoDate(std::min(from, to)),
         .until = isoDate(std::max(from, to))},
        {.openStore = [&historyFile](std::string& error) -> std::unique_ptr<HistorySource> {
             // A store that cannot open leaves its error text, prefixed with the file name, in
             // error and yields no source.
             try {
                 return std::make_unique<SqliteHistoryStore>(historyFile,
                                                             SqliteHistoryStore::Mode::Read);
             } catch (const SqliteError& failure) {
                 error = historyFile + ": " + failure.what();
                 return nullptr;
             }
         },
         .zone = zone,
         .now = static_cast<std::int64_t>(std::time(nullptr)),
         .out = out,
         .errors = errors,
         .printer = nullptr,
         .siteName = {}});
    // Closing before the check lets a failed final flush show up in !out.
    out.close();
    if (exitCode != HistoryCommand::kDone || !out) {
        // Trailing newlines are trimmed so the reason fits on one log line; with no reason
        // reported, the line says the file is incomplete.
        std::string reason = errors.str();
        while (!reason.empty() && reason.back() == '\n')
            reason.pop_back();
        return "HISTORY: export failed, " + (reason.empty() ? csvFile + " incomplete" : reason);
    }
    // The success line names the ordered range and the file.
    return "HISTORY: exported " + isoDate(std::min(from, to)) + " to " +
           isoDate(std::max(from, to)) + " to " + csvFile;
}

} // namespace tally
