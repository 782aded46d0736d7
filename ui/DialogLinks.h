#pragma once

namespace tally {

class DialogHost;
class EventLog;
class MessageBoxes;

// What every dialog reaches besides the data it edits.
struct DialogLinks {
    MessageBoxes& messages;
    EventLog& log;
    DialogHost& host;
};

} // namespace tally
