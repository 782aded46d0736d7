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
    for (const std::string& line : log.lines())
        record(line);
    // Chained after whatever already follows the log (its window, the journal).
    log.setLineAddedHandler([this](const std::string& line) {
        if (before_)
            before_(line);
        record(line);
    });
}

EventLogRecorder::~EventLogRecorder() {
    log_.setLineAddedHandler(before_);
}

void EventLogRecorder::record(const std::string& line) {
    const std::string message = line.size() >= EventLog::kTimePrefixLength
                                    ? line.substr(EventLog::kTimePrefixLength)
                                    : line;
    if (errors_ != nullptr)
        *errors_ << EventPriority::prefixed(message) << std::endl;
    if (file_ == nullptr || file_->appendLine(isoDateTimeText(clock_.localNow()) + " " + message))
        return;
    // Said once, on standard error even for the bar; the window and the
    // journal still have every line.
    if (!fileFailed_) {
        const std::string why = file_->failure();
        (errors_ != nullptr ? *errors_ : std::cerr) << "<4>the event log file cannot be written"
                                                    << (why.empty() ? "" : ": " + why) << std::endl;
    }
    fileFailed_ = true;
}

} // namespace tally
