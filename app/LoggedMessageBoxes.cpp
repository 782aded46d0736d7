/*
 * Turns each box into one event-log line with a prefix naming its kind. Errors and warnings carry
 * their own priorities; messages and questions use the log's default. confirm logs the question
 * and answers false without asking anyone.
 */
#include "app/LoggedMessageBoxes.h"

#include "core/EventLog.h"

namespace tally {

void LoggedMessageBoxes::error(const std::string& text) {
    log_.addToLog("ERROR: " + oneLine(text), EventPriority::kFailure);
}

void LoggedMessageBoxes::warning(const std::string& text) {
    log_.addToLog("WARNING: " + oneLine(text), EventPriority::kWarning);
}

void LoggedMessageBoxes::information(const std::string& text) {
    log_.addToLog("MESSAGE: " + oneLine(text));
}

bool LoggedMessageBoxes::confirm(const std::string& text) {
    log_.addToLog("QUESTION ANSWERED NO: " + oneLine(text));
    return false;
}

std::string LoggedMessageBoxes::oneLine(const std::string& text) {
    std::string line;
    bool inBreak = false;
    for (const char c : text) {
        const bool isBreak = c == '\r' || c == '\n';
        // Only the first break of a run adds a space, so "a\r\n\r\nb" becomes "a b".
        if (isBreak && !inBreak)
            line += ' ';
        else if (!isBreak)
            line += c;
        inBreak = isBreak;
    }
    // A box's text may end with its own full stop; the log adds one.
    while (!line.empty() && (line.back() == ' ' || line.back() == '.'))
        line.pop_back();
    // For example, "Saved.\n" becomes "Saved": the space left by the break and the full stop are
    // both trimmed.
    return line;
}

} // namespace tally
