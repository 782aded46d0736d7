#pragma once

#include "core/MessageBoxes.h"

namespace tally {

class EventLog;

// Message boxes for a program nobody watches: each becomes one event-log
// line ("ERROR: ...", "WARNING: ...", "MESSAGE: ..."). A question is
// answered No, so nothing happens that a person did not confirm.
class LoggedMessageBoxes : public MessageBoxes {
public:
    explicit LoggedMessageBoxes(EventLog& log) : log_(log) {}

    void error(const std::string& text) override;
    void warning(const std::string& text) override;
    void information(const std::string& text) override;
    bool confirm(const std::string& text) override;

    // The box's text on one line: its line breaks become single spaces.
    static std::string oneLine(const std::string& text);

private:
    EventLog& log_;
};

} // namespace tally
