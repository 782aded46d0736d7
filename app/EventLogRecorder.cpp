#include "app/EventLogRecorder.h"

#include "core/EventLog.h"
#include "core/EventPriority.h"
#include "platform/Clock.h"
#include "platform/LineFile.h"
#include "support/TimeText.h"

#include <iostream>
#include <ostream>
#include <string>

namespace tally {

EventLogRecorder::EventLogRecorder(EventLog& log, const Clock& clock,
                                   std::unique_ptr<LineFile> file, std::ostream* errors)
    : log_(log), before_(log.lineAddedHandler()), clock_(clock), file_(std::move(file)),
      errors_(errors) {
    // Lines from before it was made (the program's start) are kept too.
    for (std::size_t index = 0; index < log.lines().size(); ++index)
        record(log.lines()[index], log.priorities()[index]);
    // Chained after whatever already follows the log (its window, the journal).
    log.setLineAddedHandler([this](const std::string& line, int priority) {
        if (before_)
            before_(line, priority);
        record(line, priority);
    });
}

EventLogRecorder::~EventLogRecorder() {
    log_.setLineAddedHandler(before_);
}

void EventLogRecorder::record(const std::string& line, int priority) {
    const std::string message = line.size() >= EventLog::kTimePrefixLength
                                    ? line.substr(EventLog::kTimePrefixLength)
                                    : line;
    writeError(EventPriority::prefixed(priority, message));
    if (file_ == nullptr || file_->appendLine(isoDateTimeText(clock_.localNow()) + " " + message))
        return;
    // Said once, on standard error even for the bar; the window and the
    // journal still have every line.
    if (!fileFailed_) {
        const std::string why = file_->failure();
        const std::string notice =
            "<4>the event log file cannot be written" + (why.empty() ? "" : ": " + why);
        if (errors_ != nullptr)
            writeError(notice);
        else
            std::cerr << notice << std::endl;
    }
    fileFailed_ = true;
}

// Standard error may be a pipe whose reader has gone (a closed session, a
// log collector that ended): noted once in the log file, then left alone.
void EventLogRecorder::writeError(const std::string& line) {
    if (errors_ == nullptr || errorsFailed_)
        return;
    *errors_ << line << std::endl;
    if (errors_->good())
        return;
    errorsFailed_ = true;
    errors_->clear();
    if (file_ != nullptr)
        file_->appendLine(isoDateTimeText(clock_.localNow()) +
                          " LOG: standard error cannot be written; lines go to this file only");
}

} // namespace tally
