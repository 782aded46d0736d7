#pragma once

#include <QObject>

class QSocketNotifier;

namespace tally {

// Turns SIGTERM (and SIGHUP, SIGINT) into a Qt signal on the user-interface
// thread. The handler only writes one byte to a pipe; everything else
// happens when the event loop reads it.
class TerminationWatcher : public QObject {
    Q_OBJECT

public:
    explicit TerminationWatcher(QObject* parent = nullptr);
    ~TerminationWatcher() override;

Q_SIGNALS:
    void terminationRequested();

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace tally
