#pragma once

#include "core/EventLog.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace tally {

class Clock;
class LineFile;

// Keeps the event log beyond the window: every line goes, with its date, to
// the log file, and, when the program runs as a service, to standard error
// with the syslog priority the journal reads as its level.
class EventLogRecorder {
public:
    // errors: null unless lines also go to standard error.
    EventLogRecorder(EventLog& log, const Clock& clock, std::unique_ptr<LineFile> file,
                     std::ostream* errors);
    ~EventLogRecorder();
    EventLogRecorder(const EventLogRecorder&) = delete;
    EventLogRecorder& operator=(const EventLogRecorder&) = delete;

private:
    void record(const std::string& line, int priority);
    void writeError(const std::string& line);

    EventLog& log_;
    EventLog::LineAdded before_;
    const Clock& clock_;
    std::unique_ptr<LineFile> file_;
    std::ostream* errors_;
    bool fileFailed_ = false;
    bool errorsFailed_ = false;
};

} // namespace tally
