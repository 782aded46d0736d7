#pragma once

#include <QObject>

class QSocketNotifier;

namespace tally {

// Turns SIGTERM and SIGINT, and SIGHUP apart from them, into Qt signals on
// the user-interface thread. The handler only writes the signal's number to
// a pipe; everything else happens when the event loop reads it.
class TerminationWatcher : public QObject {
    Q_OBJECT

public:
    explicit TerminationWatcher(QObject* parent = nullptr);
    ~TerminationWatcher() override;

Q_SIGNALS:
    void terminationRequested();
    void hangUpRequested();

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace tally
