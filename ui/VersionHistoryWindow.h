#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace tally {

class DialogHost;
class EventLog;

// "Version History": the release history in a read-only text that stays on
// top of other windows.
class VersionHistoryWindow : public QDialog {
    Q_OBJECT
public:
    VersionHistoryWindow(EventLog& log, DialogHost& host, QWidget* parent = nullptr);

    // The menu command: logs, waits for the running cycle and shows it.
    void openHistory();

    QPlainTextEdit& historyText() const { return *text_; }
    // The history in the user's language, one release change a line.
    static QString shownText();

private:
    EventLog& log_;
    DialogHost& host_;
    QPlainTextEdit* text_ = nullptr;
};

} // namespace tally
