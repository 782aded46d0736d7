#pragma once

#include "core/EventPriority.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tally {

class Clock;

// What the program did since it started, in memory: oldest first, the newest
// kMaxLines kept (a flapping device adds thousands a day; the dated log file
// keeps the older ones). Each line is "hh:mm:ss:> message." with the local
// time of day.
class EventLog {
public:
    using LineAdded = std::function<void(const std::string& line, int priority)>;
    static constexpr std::size_t kMaxLines = 100'000;
    // Before each line's message: "hh:mm:ss:> ".
    static constexpr std::size_t kTimePrefixLength = 11;

    explicit EventLog(const Clock& clock) : clock_(clock) {}

    // Appends one line; the message is given without its final full stop,
    // with how serious it is (EventPriority).
    void addToLog(std::string_view message, int priority = EventPriority::kInformation);

    const std::vector<std::string>& lines() const { return lines_; }
    // The priority of each line in lines(), index for index.
    const std::vector<int>& priorities() const { return priorities_; }

    // Called after every new line, so a window showing the log can follow it.
    void setLineAddedHandler(LineAdded handler) { lineAdded_ = std::move(handler); }
    const LineAdded& lineAddedHandler() const { return lineAdded_; }

private:
    const Clock& clock_;
    std::vector<std::string> lines_;
    std::vector<int> priorities_;
    LineAdded lineAdded_;
};

} // namespace tally
