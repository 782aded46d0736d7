#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;

namespace tally {

class EventLog;

// "Event Log": the log's lines in the order added on a light yellow list,
// with an "OK" button that hides the window. It follows the log as lines are
// added and does not scroll to them by itself.
class EventLogWindow : public QWidget {
    Q_OBJECT

public:
    explicit EventLogWindow(EventLog& log, QWidget* parent = nullptr);

    // Centres the window on its screen and shows it.
    void showCentred();

    QListWidget* list() const { return list_; }
    QPushButton* okButton() const { return ok_; }

private:
    QListWidget* list_;
    QPushButton* ok_;
};

} // namespace tally
